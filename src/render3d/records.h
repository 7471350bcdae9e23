// The mesh records: vertex block, faces, normals and texture coordinates.
// The layout (field widths, signedness, fixed-point formats) is relied on by the
// transforms, the renderers and the generated tables in src/mesh/.
#pragma once

#include <cstdint>

using Fixed16 = std::int32_t;    // 16.16 fixed point: 65536 is one unit
using WholeUnit = std::int32_t;  // object position, whole units
using Normal14 = std::int16_t;   // 2.14 fixed point: 16384 is 1.0
using TexelCoord = std::int16_t; // whole texels, 0..256 across a 256-texel texture
using Index16 = std::int16_t;    // counts and indices

struct Vertex3 {
    Fixed16 x, y, z;
};

// The vertex block of a mesh.
struct Object3D {
    std::int32_t vertexCount;
    WholeUnit position[3];     // added to every vertex when drawn; renderers use the low 16 bits
    std::uint32_t reserved[3]; // zero; nothing reads or writes them
    Vertex3 *vertices;         // vertexCount entries, relative to the origin
};

// Three corner indices; in a FaceList into the vertices, in a UvFaceList into the UvList.
struct Triangle16 {
    Index16 a, b, c;
};

struct FaceList {
    Index16 count;
    Triangle16 *faces;
};

struct Normal3 {
    Normal14 x, y, z;
};

struct NormalList {
    Index16 count;
    Normal3 *normals;
};

struct UvPair {
    TexelCoord u, v;
};

struct UvList {
    Index16 count;
    UvPair *pairs;
};

struct UvFaceList {
    Index16 count;     // equals the FaceList count
    Triangle16 *faces; // texture indices of corners a, b, c
};

// The six records of one mesh, in their fixed order.
struct MeshSet {
    Object3D *object;
    FaceList *faces;
    UvList *uvs;
    UvFaceList *uvFaces;
    NormalList *faceNormals;
    NormalList *vertexNormals;
};
