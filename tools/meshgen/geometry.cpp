// Vector helpers, quantisation and normals shared by every shape.
#include "meshgen.h"

#include <algorithm>
#include <cmath>

// Turns floating-point shapes into 16.16 fixed-point vertices and derives normals and volume from
// those rounded values, so they match the stored mesh. Positions must therefore be final,
// including any fitExtents, before quantise runs, and quantise must run before the normals or the
// volume are asked for.
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalised(Vec3 v) { return v * (1.0 / std::sqrt(dot(v, v))); }

// Rounds to four decimals, narrows to float, then floors toward minus infinity: 0.1 becomes 6553
// but -0.1 becomes -6554.
std::int32_t toFixed(double units)
{
    const double decimals = std::round(units * 10000.0) / 10000.0;
    const float stored = static_cast<float>(decimals);
    return static_cast<std::int32_t>(std::floor(static_cast<double>(stored) * 65536.0));
}

void quantise(MeshData &mesh)
{
    mesh.fixed.clear();
    for (const Vec3 &p : mesh.positions)
        mesh.fixed.push_back({toFixed(p.x), toFixed(p.y), toFixed(p.z)});
}

Vec3 fixedPoint(const MeshData &mesh, int i)
{
    const Int3 &f = mesh.fixed[i];
    return {f[0] / 65536.0, f[1] / 65536.0, f[2] / 65536.0};
}

Vec3 unitFaceNormal(const MeshData &mesh, const Tri &t)
{
    const Vec3 a = fixedPoint(mesh, t[0]);
    return normalised(cross(fixedPoint(mesh, t[1]) - a, fixedPoint(mesh, t[2]) - a));
}

std::vector<Vec3> unitFaceNormals(const MeshData &mesh)
{
    std::vector<Vec3> normals;
    for (const Tri &t : mesh.faces)
        normals.push_back(unitFaceNormal(mesh, t));
    return normals;
}

Int3 toNormal14(Vec3 unit)
{
    return {static_cast<int>(std::lround(unit.x * 16384.0)), static_cast<int>(std::lround(unit.y * 16384.0)),
            static_cast<int>(std::lround(unit.z * 16384.0))};
}

// Unit normals are summed, so a small face weighs as much as a large one. Every vertex needs a
// face, and a sum that isn't zero, to have a direction.
void smoothNormals(MeshData &mesh)
{
    const std::vector<Vec3> unit = unitFaceNormals(mesh);
    std::vector<Vec3> sums(mesh.fixed.size(), Vec3{0, 0, 0});
    mesh.faceNormals.clear();
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        mesh.faceNormals.push_back(toNormal14(unit[i]));
        for (int corner : mesh.faces[i])
            sums[corner] = sums[corner] + unit[i];
    }
    mesh.vertexNormals.clear();
    for (const Vec3 &s : sums)
        mesh.vertexNormals.push_back(toNormal14(normalised(s)));
}

// Maps each axis linearly: 3 in a range of 2 to 6 lands on 2.5 in 0 to 10. Positions must not be
// empty, and each axis needs some spread to divide by.
void fitExtents(std::vector<Vec3> &positions, Vec3 lo, Vec3 hi)
{
    Vec3 mn = positions[0], mx = positions[0];
    for (const Vec3 &p : positions) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
    for (Vec3 &p : positions) {
        p.x = lo.x + (p.x - mn.x) * (hi.x - lo.x) / (mx.x - mn.x);
        p.y = lo.y + (p.y - mn.y) * (hi.y - lo.y) / (mx.y - mn.y);
        p.z = lo.z + (p.z - mn.z) * (hi.z - lo.z) / (mx.z - mn.z);
    }
}

// Adds signed tetrahedra from the origin; a closed mesh comes out positive when its faces wind
// counter-clockwise seen from outside.
double signedVolume(const MeshData &mesh)
{
    double volume = 0;
    for (const Tri &t : mesh.faces)
        volume += dot(fixedPoint(mesh, t[0]), cross(fixedPoint(mesh, t[1]), fixedPoint(mesh, t[2])));
    return volume / 6.0;
}

// Texture corners swap along with the vertices to stay matched. Stored normals are left alone, so
// reverse before smoothNormals.
void reverseFaces(MeshData &mesh)
{
    for (Tri &t : mesh.faces)
        std::swap(t[1], t[2]);
    for (Tri &t : mesh.uvFaces)
        std::swap(t[1], t[2]);
}
