// The turns behind rotateObject, private to the object renderer and its tests and benchmarks:
// the plain turn, one vector at a time, and the vector turn (transforms_simd.cpp), several at
// a time with the same bits.
#pragma once

#include <cstdint>

#include "render3d/render3d.h"

namespace render3d_detail {

// Cosine and sine of one angle (hundredths of a radian), each rounded to single precision.
// The float angle is divided by the float 100; the functions are evaluated in double
// precision and then rounded, which the float library functions do not always match.
// They are held as floats: held as doubles rounded through float, GCC 12's vectoriser
// (-O2) drops the rounding of some of them.
struct Turn {
    float c, s;
};

Turn turnFor(Angle100 angle);

// The three plane turns of one rotateObject call: x-y by a, x-z by b, y-z by c.
struct Turns {
    Turn a, b, c;
};

inline Turns turnsFor(Angle100 a, Angle100 b, Angle100 c) { return {turnFor(a), turnFor(b), turnFor(c)}; }

// A new coordinate: rounded to single precision, then truncated toward zero.
inline std::int64_t viaFloat(double value) { return static_cast<std::int64_t>(static_cast<float>(value)); }
// The new z of the x-z turn skips the single-precision rounding.
inline std::int64_t direct(double value) { return static_cast<std::int64_t>(value); }

// Turns one vector by the three plane turns in order; T is the stored component type, and
// each step stores its results in that width (low bits kept) before the next step reads them.
template <typename T>
inline void turnVector(T &x, T &y, T &z, const Turns &t)
{
    double ox = x, oy = y, oz = z;
    x = static_cast<T>(viaFloat(ox * t.a.c - oy * t.a.s));
    y = static_cast<T>(viaFloat(ox * t.a.s + oy * t.a.c));

    ox = x;
    x = static_cast<T>(viaFloat(ox * t.b.c - oz * t.b.s));
    z = static_cast<T>(direct(ox * t.b.s + oz * t.b.c));

    oy = y;
    oz = z;
    y = static_cast<T>(viaFloat(oy * t.c.c - oz * t.c.s));
    z = static_cast<T>(viaFloat(oy * t.c.s + oz * t.c.c));
}

using RotateFunction = void (*)(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a,
                                Angle100 b, Angle100 c);

// The plain turn: the reference the vector one is held to, and the turn of a build without
// vector code and of processors that run only Highway's emulation.
void rotateObjectScalar(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, Angle100 a, Angle100 b,
                        Angle100 c);

// The vertices, then the vertex normals, then the face normals turned by t.
using TurnAllFunction = void (*)(Object3D &object, NormalList &vertexNormals, NormalList &faceNormals, const Turns &t);

// The vector turn of the best target the processor runs, or null where there is none (a build
// without vector code, or Highway's emulation). rotateObject uses it wherever it is not null.
TurnAllFunction simdTurnAll();

// rotateObject through the vector turn, or null where there is none (for tests and benchmarks).
RotateFunction simdRotate();

} // namespace render3d_detail
