// The mesh generator's shared model: a mesh under construction and the shape builders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    double x, y, z;
};

using Tri = std::array<int, 3>;
using Uv = std::array<int, 2>;
using Int3 = std::array<int, 3>;

// One mesh: positions in whole units (double) until quantised, then 16.16 fixed point.
struct MeshData {
    std::string name; // "Mesh01"
    std::string role; // one line for the generated file's header
    std::vector<Vec3> positions;
    std::vector<Tri> faces;
    std::vector<Uv> uvs;
    std::vector<Tri> uvFaces;
    std::vector<Int3> fixed;         // 16.16 vertices
    std::vector<Int3> faceNormals;   // 2.14
    std::vector<Int3> vertexNormals; // 2.14
};

// Stored coordinate of a modelled value: rounded to four decimals, held as a float,
// scaled by 65536 and floored (how the tables were exported from the modelling data).
std::int32_t toFixed(double units);

// Quantises the positions into `fixed`.
void quantise(MeshData &mesh);
// Quantised vertex i in whole units.
Vec3 fixedPoint(const MeshData &mesh, int i);
// Unit face normal (b - a) x (c - a) of the quantised vertices, as doubles; for one face
// and for every face.
Vec3 unitFaceNormal(const MeshData &mesh, const Tri &face);
std::vector<Vec3> unitFaceNormals(const MeshData &mesh);
// Rounds a unit vector to 2.14 components.
Int3 toNormal14(Vec3 unit);
// Face normals from the geometry and vertex normals as the normalised sum of the
// face normals meeting at each vertex.
void smoothNormals(MeshData &mesh);
// Maps the positions' bounding box onto [lo, hi] per axis.
void fitExtents(std::vector<Vec3> &positions, Vec3 lo, Vec3 hi);
// Signed volume of the (quantised) closed mesh, in cubic units.
double signedVolume(const MeshData &mesh);
void reverseFaces(MeshData &mesh);

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
Vec3 cross(Vec3 a, Vec3 b);
double dot(Vec3 a, Vec3 b);
Vec3 normalised(Vec3 v);

// The shapes.
MeshData makeTorus01();
MeshData makeKnot02();
MeshData makeThinRing(const std::string &name, double ringRadius);
MeshData makeFrame07();
MeshData makeRay08();
MeshData makeGrid19();
MeshData makeBody20();
MeshData makePipe21();

struct LetteringDesign {
    std::string name;
    std::vector<std::string> lines;
    int vertices, faces, pairs;
    Vec3 lo, hi; // extents; y: back face lo.y, front face hi.y
};
MeshData makeLettering(const LetteringDesign &design, const std::string &fontPath);
const std::vector<LetteringDesign> &letteringDesigns();

// Writes src/mesh/<name>.cpp for one mesh, and the catalogue files.
void writeMeshSource(const MeshData &mesh, const std::string &folder);
void writeCatalogue(const std::vector<MeshData> &meshes, const std::string &folder);
