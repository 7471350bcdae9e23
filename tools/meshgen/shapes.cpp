// The modelled shapes: torus, knot, thin rings, square frame, ray, grid, body and pipe.
#include "meshgen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

const double kPi = 3.14159265358979323846;

int texel(double value) { return static_cast<int>(value); } // truncated toward zero

// The faces and texture pairs of a tube closed along its length and around: K rings of M
// vertices, ring after ring. Each grid quad is split along the diagonal from (k, m) to
// (k + 1, m + 1). Texture pairs form a (M + 1) x (K + 1) grid with the seams doubled.
void closedTubeGrid(MeshData &mesh, int K, int M)
{
    auto vertex = [&](int k, int m) { return (k % K) * M + (m % M); };
    auto pair = [&](int k, int m) { return k * (M + 1) + m; };
    for (int k = 0; k < K; ++k)
        for (int m = 0; m < M; ++m) {
            mesh.faces.push_back({vertex(k, m), vertex(k + 1, m + 1), vertex(k + 1, m)});
            mesh.uvFaces.push_back({pair(k, m), pair(k + 1, m + 1), pair(k + 1, m)});
            mesh.faces.push_back({vertex(k, m), vertex(k, m + 1), vertex(k + 1, m + 1)});
            mesh.uvFaces.push_back({pair(k, m), pair(k, m + 1), pair(k + 1, m + 1)});
        }
    for (int k = 0; k <= K; ++k)
        for (int m = 0; m <= M; ++m)
            mesh.uvs.push_back({texel(256.0 * m / M), texel(256.0 * k / K)});
}

// A torus around the y axis: K positions along the ring starting at +z and turning toward
// +x, M around the tube starting at the outer equator and turning toward -y. Vertices run
// around the tube first.
MeshData torus(const std::string &name, const std::string &role, int K, int M, double R, double r, double cx, double cz)
{
    MeshData mesh;
    mesh.name = name;
    mesh.role = role;
    for (int k = 0; k < K; ++k)
        for (int m = 0; m < M; ++m) {
            const double phi = 2 * kPi * k / K, theta = 2 * kPi * m / M;
            const double rho = R + r * std::cos(theta);
            mesh.positions.push_back({cx + rho * std::sin(phi), -r * std::sin(theta), cz + rho * std::cos(phi)});
        }
    closedTubeGrid(mesh, K, M);
    quantise(mesh);
    if (signedVolume(mesh) < 0)
        throw std::runtime_error(name + ": torus wound inward");
    smoothNormals(mesh);
    return mesh;
}

void orientOutward(MeshData &mesh)
{
    if (signedVolume(mesh) < 0)
        reverseFaces(mesh);
}

} // namespace

MeshData makeTorus01()
{
    MeshData mesh = torus("Mesh01", "torus about the y axis", 24, 12, 61.8, 34.139, 0.369, 1.109);
    // The first normals as published with the model; they differ from the recomputed ones
    // by at most one or two steps of 1/16384.
    const Int3 faceNormals[4] = {
        {2067, -4208, 15699}, {2067, -4208, 15699}, {1518, -11536, 11535}, {1518, -11536, 11535}};
    const Int3 vertexNormals[4] = {{0, 0, 16384}, {-96, -8199, 14185}, {-166, -14192, 8183}, {-194, -16383, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.faceNormals[i] = faceNormals[i];
        mesh.vertexNormals[i] = vertexNormals[i];
    }
    return mesh;
}

MeshData makeThinRing(const std::string &name, double ringRadius)
{
    return torus(name, "thin ring, ring radius " + std::to_string(static_cast<int>(ringRadius)), 24, 6, ringRadius,
                 10.0, 1.109, 1.109);
}

MeshData makeFrame07()
{
    return torus("Mesh07", "square ring of four straight segments", 4, 6, 37.6, 16.1, 1.109, 0.369);
}

// A (2, 5) torus knot around the y axis: two turns about the axis while the path winds five
// times around a torus of radius 63 and tube 29. The 8-sided tube of radius 13.1 is framed
// by the direction away from the torus core, then the whole is fitted to its extents (which
// stretches it vertically).
MeshData makeKnot02()
{
    MeshData mesh;
    mesh.name = "Mesh02";
    mesh.role = "knotted tube about the y axis, a (2, 5) torus knot";
    const int K = 80, M = 8;
    const double phase = -18.0 * kPi / 180.0;
    auto path = [&](double t) {
        const double phi = 2 * t + phase, psi = 5 * t;
        const double rho = 63 + 29 * std::cos(psi);
        return Vec3{rho * std::sin(phi), -29 * std::sin(psi), rho * std::cos(phi)};
    };
    for (int k = 0; k < K; ++k) {
        const double t = 2 * kPi * k / K;
        const Vec3 c = path(t);
        const Vec3 tangent = normalised(path(t + 1e-5) - path(t - 1e-5));
        const double phi = 2 * t + phase;
        const Vec3 core{63 * std::sin(phi), 0, 63 * std::cos(phi)};
        Vec3 n = c - core;
        n = normalised(n - tangent * dot(n, tangent));
        const Vec3 b = cross(tangent, n);
        for (int m = 0; m < M; ++m) {
            const double theta = 2 * kPi * m / M;
            mesh.positions.push_back(c + (n * std::cos(theta) + b * std::sin(theta)) * 13.1);
        }
    }
    fitExtents(mesh.positions, {-104.0, -68.6, -98.9}, {89.6, 68.6, 99.7});
    closedTubeGrid(mesh, K, M);
    quantise(mesh);
    orientOutward(mesh);
    smoothNormals(mesh);
    return mesh;
}

// A flat 9 x 9 grid, 25 units apart, at y = 0, rows along x, row after row toward +z.
// Its texture list holds the grid's first two rows once more ahead of the grid itself.
MeshData makeGrid19()
{
    MeshData mesh;
    mesh.name = "Mesh19";
    mesh.role = "flat square grid";
    const int N = 9;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            mesh.positions.push_back({-105.8563 + 25.0 * i, 0.0, -99.965 + 25.0 * j});
    const int lead = 2 * N;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < N; ++i)
            mesh.uvs.push_back({32 * i, 32 * j});
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            mesh.uvs.push_back({32 * i, 32 * j});
    for (int j = 0; j + 1 < N; ++j)
        for (int i = 0; i + 1 < N; ++i) {
            const int v00 = j * N + i, v10 = v00 + 1, v01 = v00 + N, v11 = v01 + 1;
            mesh.faces.push_back({v01, v00, v11});
            mesh.uvFaces.push_back({lead + v01, lead + v00, lead + v11});
            mesh.faces.push_back({v10, v11, v00});
            mesh.uvFaces.push_back({lead + v10, lead + v11, lead + v00});
        }
    quantise(mesh);
    mesh.faceNormals.assign(mesh.faces.size(), Int3{0, -16384, 0});
    mesh.vertexNormals.assign(mesh.positions.size(), Int3{0, -16384, 0});
    return mesh;
}

// A pipe of 14 sides bent through half a circle in the x-z plane, 27 rings, both ends
// closed by fans around an end centre (the last two vertices). Texture: u around, v along.
MeshData makePipe21()
{
    MeshData mesh;
    mesh.name = "Mesh21";
    mesh.role = "half-ring pipe with closed ends";
    const int rings = 27, sides = 14;
    const double cx = -190.05, cz = 0.4, R = 189.85, r = 39.9;
    for (int j = 0; j < rings; ++j) {
        const double alpha = kPi * j / (rings - 1);
        const Vec3 out{std::cos(alpha), 0, std::sin(alpha)};
        const Vec3 centre{cx + R * out.x, 0, cz + R * out.z};
        for (int s = 0; s < sides; ++s) {
            const double beta = 2 * kPi * s / sides;
            mesh.positions.push_back(centre + out * (r * std::cos(beta)) + Vec3{0, -r * std::sin(beta), 0});
        }
    }
    mesh.positions.push_back({cx + R, 0, cz});
    mesh.positions.push_back({cx - R, 0, cz});
    const int first = rings * sides, last = first + 1;
    auto vertex = [&](int j, int s) { return j * sides + s % sides; };
    auto pair = [&](int j, int s) { return j * (sides + 1) + s; };
    for (int j = 0; j + 1 < rings; ++j)
        for (int s = 0; s < sides; ++s) {
            mesh.faces.push_back({vertex(j, s), vertex(j + 1, s), vertex(j + 1, s + 1)});
            mesh.uvFaces.push_back({pair(j, s), pair(j + 1, s), pair(j + 1, s + 1)});
            mesh.faces.push_back({vertex(j, s), vertex(j + 1, s + 1), vertex(j, s + 1)});
            mesh.uvFaces.push_back({pair(j, s), pair(j + 1, s + 1), pair(j, s + 1)});
        }
    for (int j = 0; j < rings; ++j)
        for (int s = 0; s <= sides; ++s)
            mesh.uvs.push_back({texel(256.0 * s / sides), texel(256.0 * j / (rings - 1))});
    const int firstPair = static_cast<int>(mesh.uvs.size());
    mesh.uvs.push_back({128, 0});
    mesh.uvs.push_back({128, 256});
    quantise(mesh);
    // The side faces point away from the arc's centre line.
    {
        const Tri &t = mesh.faces[0];
        const Vec3 a = fixedPoint(mesh, t[0]);
        const Vec3 n = unitFaceNormal(mesh, t);
        if (dot(n, a - Vec3{cx + R, 0, cz}) < 0)
            reverseFaces(mesh);
    }
    // End fans, wound so that both caps face -z.
    for (int end = 0; end < 2; ++end) {
        const int j = end == 0 ? 0 : rings - 1;
        const int centre = end == 0 ? first : last;
        for (int s = 0; s < sides; ++s) {
            Tri face{centre, vertex(j, s), vertex(j, s + 1)};
            Tri uv{firstPair + end, pair(j, s), pair(j, s + 1)};
            mesh.faces.push_back(face);
            mesh.uvFaces.push_back(uv);
            if (unitFaceNormal(mesh, face).z > 0) {
                std::swap(mesh.faces.back()[1], mesh.faces.back()[2]);
                std::swap(mesh.uvFaces.back()[1], mesh.uvFaces.back()[2]);
            }
        }
    }
    smoothNormals(mesh);
    for (int s = 0; s < sides; ++s) {
        mesh.vertexNormals[vertex(0, s)] = {0, 0, -16384};
        mesh.vertexNormals[vertex(rings - 1, s)] = {0, 0, -16384};
    }
    return mesh;
}

// A ray seen from above, in two pieces: the body, a dome over a polar grid (a centre, 25
// rings of 40) whose rim stays open underneath, and the tail, a separate thin tube of 4
// sides and 23 rings open at both ends, its root tucked under the body. Normals are stored
// turned a quarter turn in the y-z plane: a geometric (x, y, z) is kept as (x, -z, y).
MeshData makeRay08()
{
    MeshData mesh;
    mesh.name = "Mesh08";
    mesh.role = "ray-like body, open surface: a dome open underneath and a separate tail tube open at both ends";
    const int rings = 25, around = 40, tailRings = 23, tailSides = 4;
    auto bump = [](double d, double width) { return std::exp(-(d * d) / (width * width)); };
    auto outline = [&](double phi) {
        const double tipRight = -12.0 * kPi / 180.0, tipLeft = kPi - tipRight;
        const double wing = std::pow(std::max(0.0, std::cos(phi - tipRight)), 3.0) +
                            std::pow(std::max(0.0, std::cos(phi - tipLeft)), 3.0);
        double r = 0.42 + 0.62 * wing + 0.10 * std::max(0.0, std::sin(phi));
        for (double horn : {76.0, 104.0}) {
            double d = phi - horn * kPi / 180.0;
            d = std::remainder(d, 2 * kPi);
            r += 0.22 * bump(d, 0.07);
        }
        return r;
    };
    mesh.positions.push_back({0, 0, 1.0});
    for (int i = 1; i <= rings; ++i) {
        const double rho = static_cast<double>(i) / rings;
        for (int k = 0; k < around; ++k) {
            const double phi = 2 * kPi * k / around;
            const double r = outline(phi) * rho;
            const double x = r * std::cos(phi), y = r * std::sin(phi);
            const double height = std::pow(1.0 - rho * rho, 0.8) * (0.35 + 0.65 * std::exp(-(x * x + y * y) / 0.3));
            mesh.positions.push_back({x, y, height});
        }
    }
    const int tailStart = static_cast<int>(mesh.positions.size());
    for (int j = 0; j < tailRings; ++j) {
        const double f = static_cast<double>(j) / (tailRings - 1);
        const double y = -0.30 - 1.25 * f;
        const double radius = 0.035 * (1 - f) + 0.006 * f;
        for (int s = 0; s < tailSides; ++s) {
            const double beta = 2 * kPi * s / tailSides + kPi / 4;
            mesh.positions.push_back({radius * std::cos(beta), y, 0.06 + radius * std::sin(beta)});
        }
    }
    fitExtents(mesh.positions, {-119.3, -175.1, -0.4}, {50.3, 43.3, 62.0});
    auto ring = [&](int i, int k) { return 1 + (i - 1) * around + k % around; };
    for (int k = 0; k < around; ++k)
        mesh.faces.push_back({0, ring(1, k), ring(1, k + 1)});
    for (int i = 1; i < rings; ++i)
        for (int k = 0; k < around; ++k) {
            mesh.faces.push_back({ring(i, k), ring(i + 1, k), ring(i + 1, k + 1)});
            mesh.faces.push_back({ring(i, k), ring(i + 1, k + 1), ring(i, k + 1)});
        }
    auto tail = [&](int j, int s) { return tailStart + j * tailSides + s % tailSides; };
    for (int j = 0; j + 1 < tailRings; ++j)
        for (int s = 0; s < tailSides; ++s) {
            mesh.faces.push_back({tail(j, s), tail(j, s + 1), tail(j + 1, s + 1)});
            mesh.faces.push_back({tail(j, s), tail(j + 1, s + 1), tail(j + 1, s)});
        }
    quantise(mesh);
    std::vector<Vec3> unit = unitFaceNormals(mesh);
    // The dome faces up (+z), the tail away from its axis.
    if (unit[0].z < 0)
        throw std::runtime_error("Mesh08: body wound downward");
    const std::size_t firstTail = static_cast<std::size_t>(around) * (2 * rings - 1);
    {
        const Tri &t = mesh.faces[firstTail];
        const Vec3 a = fixedPoint(mesh, t[0]);
        Vec3 axis{0, 0, 0};
        for (int s = 0; s < tailSides; ++s)
            axis = axis + fixedPoint(mesh, tail(0, s)) * (1.0 / tailSides);
        if (dot(unit[firstTail], a - axis) < 0)
            throw std::runtime_error("Mesh08: tail wound inward");
    }
    // Per-vertex texture coordinates: a planar map from above into 61..256.
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const Vec3 &p : mesh.positions) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    for (const Vec3 &p : mesh.positions)
        mesh.uvs.push_back(
            {61 + texel(195.0 * (p.x - xmin) / (xmax - xmin)), 61 + texel(195.0 * (p.y - ymin) / (ymax - ymin))});
    mesh.uvFaces = mesh.faces;
    std::vector<Vec3> sums(mesh.positions.size(), Vec3{0, 0, 0});
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const Vec3 n = unit[i];
        mesh.faceNormals.push_back(toNormal14({n.x, -n.z, n.y}));
        for (int corner : mesh.faces[i])
            sums[corner] = sums[corner] + n;
    }
    for (const Vec3 &s : sums) {
        const Vec3 n = normalised(s);
        mesh.vertexNormals.push_back(toNormal14({n.x, -n.z, n.y}));
    }
    return mesh;
}

// A lumpy closed body of sphere topology, mirror-symmetric about x = 0: two poles on the
// y axis and 12 rings of 37. Texture u follows x, v the ring from top to bottom; the map
// is cut into gores along meridians, each gore holding its own pairs.
MeshData makeBody20()
{
    MeshData mesh;
    mesh.name = "Mesh20";
    mesh.role = "closed rounded body";
    const int rings = 12, around = 37, pairsWanted = 659;
    auto radius = [&](double theta, double phi) {
        const double s = std::sin(theta);
        return 1.0 + 0.10 * std::cos(3 * phi) * s * s +
               0.12 * std::exp(-std::pow((theta - 2.1) / 0.35, 2)) * std::cos(phi) + 0.08 * std::cos(2 * theta);
    };
    auto point = [&](double theta, double phi) {
        const double r = radius(theta, phi);
        return Vec3{r * std::sin(theta) * std::sin(phi), -0.8 * r * std::cos(theta),
                    0.9 * r * std::sin(theta) * std::cos(phi)};
    };
    mesh.positions.push_back(point(0, 0));
    for (int i = 1; i <= rings; ++i)
        for (int k = 0; k < around; ++k)
            mesh.positions.push_back(point(kPi * i / (rings + 1), 2 * kPi * k / around));
    mesh.positions.push_back(point(kPi, 0));
    fitExtents(mesh.positions, {-90.1, -129.3, -70.6}, {90.1, 9.2, 80.0});
    const int bottom = 1 + rings * around;
    auto ring = [&](int i, int k) { return 1 + (i - 1) * around + k % around; };
    // Faces by (column, row): row 0 the top fan, rows 1..11 quads, row 12 the bottom fan.
    std::vector<std::pair<int, int>> cell;
    for (int k = 0; k < around; ++k) {
        mesh.faces.push_back({0, ring(1, k + 1), ring(1, k)});
        cell.push_back({k, 0});
    }
    for (int i = 1; i < rings; ++i)
        for (int k = 0; k < around; ++k) {
            mesh.faces.push_back({ring(i, k), ring(i, k + 1), ring(i + 1, k + 1)});
            cell.push_back({k, i});
            mesh.faces.push_back({ring(i, k), ring(i + 1, k + 1), ring(i + 1, k)});
            cell.push_back({k, i});
        }
    for (int k = 0; k < around; ++k) {
        mesh.faces.push_back({bottom, ring(rings, k), ring(rings, k + 1)});
        cell.push_back({k, rings});
    }
    quantise(mesh);
    orientOutward(mesh);
    // Gores: every face starts in gore 0; cells move, column by column from the top, into
    // their column's own gore until the pairs reach the wanted count.
    std::vector<int> gore(mesh.faces.size(), 0);
    auto countPairs = [&]() {
        std::set<std::pair<int, int>> used;
        for (std::size_t f = 0; f < mesh.faces.size(); ++f)
            for (int v : mesh.faces[f])
                used.insert({v, gore[f]});
        return static_cast<int>(used.size());
    };
    int pairs = countPairs();
    for (int k = 0; k < around && pairs < pairsWanted; k += 2)
        for (int row = 0; row <= rings && pairs < pairsWanted; ++row) {
            std::vector<int> saved = gore;
            for (std::size_t f = 0; f < mesh.faces.size(); ++f)
                if (cell[f].first == k && cell[f].second == row)
                    gore[f] = k + 1;
            const int next = countPairs();
            if (next > pairsWanted)
                gore = saved;
            else
                pairs = next;
        }
    if (pairs != pairsWanted)
        throw std::runtime_error("Mesh20: texture pairs " + std::to_string(pairs));
    double xmin = 1e9, xmax = -1e9;
    for (const Vec3 &p : mesh.positions)
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    auto rowOf = [&](int v) { return v == 0 ? 0 : v == bottom ? rings + 1 : (v - 1) / around + 1; };
    std::map<std::pair<int, int>, int> index;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        Tri uv{};
        for (int c = 0; c < 3; ++c) {
            const int v = mesh.faces[f][c];
            auto [it, fresh] = index.insert({{v, gore[f]}, static_cast<int>(mesh.uvs.size())});
            if (fresh)
                mesh.uvs.push_back({texel(256.0 * (mesh.positions[v].x - xmin) / (xmax - xmin)),
                                    texel(256.0 * rowOf(v) / (rings + 1))});
            uv[c] = it->second;
        }
        mesh.uvFaces.push_back(uv);
    }
    smoothNormals(mesh);
    return mesh;
}
