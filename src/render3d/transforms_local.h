// The turns behind rotateObject, private to the object renderer and its tests and benchmarks:
// the plain turn, one vector at a time, and the AVX2 turn, four at a time with the same bits.
#pragma once

#include "render3d/render3d.h"

namespace render3d_detail {

using RotateFunction = void (*)(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals,
                                Angle100 a, Angle100 b, Angle100 c);

// The plain turn: the reference the faster one is held to, and the turn of the portable build
// and of processors without AVX2.
void rotateObjectScalar(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals,
                        Angle100 a, Angle100 b, Angle100 c);

// The AVX2 turn, or null where this build has none (the portable build, other processor
// families) or the processor lacks AVX2. rotateObject uses it wherever it is not null.
RotateFunction avx2Rotate();

} // namespace render3d_detail
