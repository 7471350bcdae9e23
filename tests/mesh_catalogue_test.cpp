// The built-in meshes against their catalogue: counts, extents, records' invariants,
// outward normals, normal conventions, texture ranges, shape figures and first entries.
#include <gtest/gtest.h>

#include "mesh/catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the global mesh records two ways: parameterised tests walk a table of expected figures
// over every listed mesh, and the tests after them check single shapes, first entries and the
// reset. Stored coordinates are integers with 65536 to the unit and stored normals are about 16384
// long, so small double-precision helpers convert both before any geometry is done. Normals are
// recomputed from the triangles' corners and compared by angle with the stored ones. The records
// are mutable and shared by all the tests, so each test calls resetMeshCatalogue() before it reads
// them.
enum class Kind { Torus, Knot, Ray, Lettering, Grid, Body, Pipe };

// One count often covers several tables: faces is also the length of the texture faces and face
// normals, and vertices that of the vertex normals. Only the texture pairs have a count of their
// own.
struct Expected {
    const char *name;
    const MeshSet *set;
    int vertices, faces, pairs;
    // Extents in units, compared within 0.1. For lettering, hi[1] and lo[1] also serve as the
    // front and back planes, where vertices are matched within 0.01, so those two values must be
    // given more exactly than the rest.
    std::array<double, 3> lo, hi;
    Kind kind;
};

// Names the mesh in test listings instead of dumping the record's bytes.
void PrintTo(const Expected &expected, std::ostream *out) { *out << expected.name; }

// The ring shapes' counts follow from their segments. Mesh01 has 24 x 12 = 288 vertices and twice
// as many faces, but 25 x 13 = 325 texture pairs, since the texture grid repeats its first row and
// column at the seams.
const Expected kCatalogue[] = {
    {"Mesh01", &Mesh01, 288, 576, 325, {-95.6, -34.1, -94.8}, {96.3, 34.1, 97.0}, Kind::Torus},
    {"Mesh02", &Mesh02, 640, 1280, 729, {-104.0, -68.6, -98.9}, {89.6, 68.6, 99.7}, Kind::Knot},
    {"Mesh03", &Mesh03, 144, 288, 175, {-108.9, -8.7, -108.9}, {111.1, 8.7, 111.1}, Kind::Torus},
    {"Mesh04", &Mesh04, 144, 288, 175, {-88.9, -8.7, -88.9}, {91.1, 8.7, 91.1}, Kind::Torus},
    {"Mesh05", &Mesh05, 144, 288, 175, {-68.9, -8.7, -68.9}, {71.1, 8.7, 71.1}, Kind::Torus},
    {"Mesh06", &Mesh06, 144, 288, 175, {-48.9, -8.7, -48.9}, {51.1, 8.7, 51.1}, Kind::Torus},
    {"Mesh07", &Mesh07, 24, 48, 35, {-52.6, -14.0, -53.4}, {54.9, 14.0, 54.1}, Kind::Torus},
    {"Mesh08", &Mesh08, 1093, 2136, 1093, {-119.3, -175.1, -0.4}, {50.3, 43.3, 62.0}, Kind::Ray},
    {"Mesh09", &Mesh09, 840, 1636, 2124, {-177.0, -15.0, -82.3}, {184.0, 0.0, 91.7}, Kind::Lettering},
    {"Mesh10", &Mesh10, 328, 652, 849, {-109.6, -15.0, -18.4}, {113.7, 0.0, 47.4}, Kind::Lettering},
    {"Mesh11", &Mesh11, 456, 900, 1256, {-169.8, -15.0, -33.7}, {178.3, 0.0, 38.5}, Kind::Lettering},
    {"Mesh12", &Mesh12, 438, 852, 1154, {-180.2, -15.0, -25.1}, {163.7, 0.0, 40.7}, Kind::Lettering},
    {"Mesh13", &Mesh13, 481, 922, 1110, {-198.3, -6.9, -23.5}, {199.5, 8.1, 41.6}, Kind::Lettering},
    {"Mesh14", &Mesh14, 465, 902, 1210, {-171.5, -15.0, -28.0}, {169.5, 0.0, 37.8}, Kind::Lettering},
    {"Mesh15", &Mesh15, 525, 1030, 1358, {-164.6, -15.0, -33.2}, {165.5, 0.0, 30.1}, Kind::Lettering},
    {"Mesh16", &Mesh16, 467, 910, 1212, {-188.2, -15.0, -26.9}, {188.0, 0.0, 40.7}, Kind::Lettering},
    {"Mesh17", &Mesh17, 375, 738, 956, {-113.9, -15.0, -30.6}, {105.9, 0.0, 37.0}, Kind::Lettering},
    {"Mesh18", &Mesh18, 312, 608, 703, {-129.5, -15.0, -25.0}, {120.1, 0.0, 40.1}, Kind::Lettering},
    {"Mesh19", &Mesh19, 81, 128, 99, {-105.9, 0.0, -100.0}, {94.1, 0.0, 100.0}, Kind::Grid},
    {"Mesh20", &Mesh20, 446, 888, 659, {-90.1, -129.3, -70.6}, {90.1, 9.2, 80.0}, Kind::Body},
    {"Mesh21", &Mesh21, 380, 756, 407, {-419.8, -38.9, 0.4}, {39.7, 38.9, 230.1}, Kind::Pipe},
    {"Mesh22", &Mesh22, 323, 618, 792, {-184.2, -7.6, -34.1}, {183.7, 7.4, 33.5}, Kind::Lettering},
};

// Doubles, because products of the stored coordinates would overflow 32 bits: 6360137 squared is
// already far beyond them.
struct D3 {
    double x, y, z;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(D3 a) { return std::sqrt(dot(a, a)); }
// A zero vector gives NaN here. Every ASSERT_GT against a NaN fails, so a triangle without area is
// reported instead of slipping through.
D3 unit(D3 a)
{
    double l = length(a);
    return {a.x / l, a.y / l, a.z / l};
}
// Example: 6360137 / 65536 = 97.05, the z of Mesh01's first vertex and the mesh's upper z extent.
D3 units(const Vertex3 &v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }
// Leaves the scale alone, so that the length can be checked against 16384 before unit() removes
// it.
D3 asD3(const Normal3 &n) { return {double(n.x), double(n.y), double(n.z)}; }
// The stored form of a geometric normal of the ray: a quarter turn in the y-z plane.
D3 turned(D3 n) { return {n.x, -n.z, n.y}; }

// About 0.99985. The dot product of two unit vectors is the cosine of their angle, which grows as
// the angle shrinks, so a value above this means less than one degree apart.
const double kOneDegree = std::cos(3.14159265358979 / 180.0);

// The direction comes from the corner order alone: swapping two corners flips the result. That
// makes it a check on the winding as well as on the stored normal.
D3 geometricNormal(const MeshSet &m, int face)
{
    const Triangle16 &t = m.faces->faces[face];
    const D3 a = units(m.object->vertices[t.a]);
    return unit(cross(units(m.object->vertices[t.b]) - a, units(m.object->vertices[t.c]) - a));
}

class MeshCatalogue : public testing::TestWithParam<Expected> {
protected:
    // The reset test at the end overwrites these same records, so no test may rely on what an
    // earlier one left behind.
    void SetUp() override { resetMeshCatalogue(); }
};

TEST_P(MeshCatalogue, CountsAndRecordInvariants)
{
    const Expected &e = GetParam();
    const MeshSet &m = *e.set;
    EXPECT_EQ(m.object->vertexCount, e.vertices);
    EXPECT_EQ(m.faces->count, e.faces);
    EXPECT_EQ(m.uvs->count, e.pairs);
    EXPECT_EQ(m.uvFaces->count, e.faces);
    EXPECT_EQ(m.faceNormals->count, e.faces);
    EXPECT_EQ(m.vertexNormals->count, e.vertices);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.object->position[i], 0);
        EXPECT_EQ(m.object->reserved[i], 0u);
    }
    for (int f = 0; f < e.faces; ++f) {
        // A face and its texture face share the index f but point into different tables: t into
        // the vertices, u into the pairs. Their ranges differ, 288 against 325 for Mesh01.
        const Triangle16 &t = m.faces->faces[f], &u = m.uvFaces->faces[f];
        for (int i : {t.a, t.b, t.c})
            ASSERT_TRUE(i >= 0 && i < e.vertices) << e.name << " face " << f;
        for (int i : {u.a, u.b, u.c})
            ASSERT_TRUE(i >= 0 && i < e.pairs) << e.name << " texture face " << f;
    }
    // The ray's texture coordinates start at 61. The upper bound of 256 is inclusive for all
    // kinds, as the last row and column of a texture grid land exactly on it.
    const int lowest = e.kind == Kind::Ray ? 61 : 0;
    for (int p = 0; p < e.pairs; ++p) {
        const UvPair &uv = m.uvs->pairs[p];
        ASSERT_TRUE(uv.u >= lowest && uv.u <= 256 && uv.v >= lowest && uv.v <= 256) << e.name << " pair " << p;
    }
}

TEST_P(MeshCatalogue, ExtentsWithinATenth)
{
    const Expected &e = GetParam();
    // The starting bounds lie outside anything a 32-bit coordinate can reach (32768 units), so the
    // first vertex replaces both of them on each axis.
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (int v = 0; v < e.vertices; ++v) {
        const D3 p = units(e.set->object->vertices[v]);
        const double c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i)
            lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lo[i], e.lo[i], 0.1) << e.name << " axis " << i;
        EXPECT_NEAR(hi[i], e.hi[i], 0.1) << e.name << " axis " << i;
    }
}

// Every closed mesh is a closed surface wound consistently and outward; the ray is open
// along exactly 48 edges.
TEST_P(MeshCatalogue, SurfaceIsClosedAndOutwardOrOpenAsStated)
{
    const Expected &e = GetParam();
    const MeshSet &m = *e.set;
    // Counts how often each edge is walked in each direction; a-b and b-a are separate keys.
    std::map<std::pair<int, int>, int> directed;
    double volume = 0;
    for (int f = 0; f < e.faces; ++f) {
        const Triangle16 &t = m.faces->faces[f];
        // Mesh01's first face 0, 13, 12 walks 0 to 13, and its second face 0, 1, 13 walks 13 back
        // to 0. Neighbours with the same winding always cross their shared edge in opposite
        // directions like this.
        ++directed[{t.a, t.b}], ++directed[{t.b, t.c}], ++directed[{t.c, t.a}];
        // Each term is six times the signed volume of the tetrahedron from the origin to the face.
        // Only the sign of the sum is used, so the factor is never divided out; it is positive
        // when a closed surface is wound outward.
        volume +=
            dot(units(m.object->vertices[t.a]), cross(units(m.object->vertices[t.b]), units(m.object->vertices[t.c])));
    }
    int boundary = 0;
    for (const auto &[edge, uses] : directed) {
        // A count of two means that two faces walk the edge the same way, so one of them is wound
        // backwards or is a duplicate.
        EXPECT_EQ(uses, 1) << e.name << " edge " << edge.first << "-" << edge.second;
        if (!directed.count({edge.second, edge.first}))
            ++boundary;
    }
    // The open kinds skip the volume check, because an open surface's sum depends on where the
    // origin lies. The grid's 32 open edges are the outline of 8 x 8 squares, 4 x 8.
    if (e.kind == Kind::Ray)
        EXPECT_EQ(boundary, 48);
    else if (e.kind == Kind::Grid)
        EXPECT_EQ(boundary, 32);
    else {
        EXPECT_EQ(boundary, 0) << e.name;
        EXPECT_GT(volume, 0) << e.name;
    }
}

TEST_P(MeshCatalogue, FaceNormalsAreUnitAndOutward)
{
    const Expected &e = GetParam();
    const MeshSet &m = *e.set;
    for (int f = 0; f < e.faces; ++f) {
        const D3 stored = asD3(m.faceNormals->normals[f]);
        // Cutting three components to integers changes the length by less than the square root of
        // 3, about 1.73, which the tolerance of 2 covers.
        ASSERT_NEAR(length(stored), 16384.0, 2.0) << e.name << " face " << f;
        // The computed normal is turned to match the ray's stored form: (0, 1, 0) becomes (0, 0,
        // 1). Comparing it unturned would fail for faces that are correct.
        const D3 geometric = e.kind == Kind::Ray ? turned(geometricNormal(m, f)) : geometricNormal(m, f);
        ASSERT_GT(dot(unit(stored), geometric), kOneDegree) << e.name << " face " << f;
    }
}

TEST_P(MeshCatalogue, VertexNormalsFollowTheirConvention)
{
    const Expected &e = GetParam();
    const MeshSet &m = *e.set;
    // Sums of unit face normals, so every face touching a vertex weighs the same whatever its
    // area. The default case below compares against their direction.
    std::vector<D3> sums(e.vertices, D3{0, 0, 0});
    for (int f = 0; f < e.faces; ++f) {
        const Triangle16 &t = m.faces->faces[f];
        const D3 n = geometricNormal(m, f);
        for (int i : {t.a, t.b, t.c})
            sums[i] = sums[i] + n;
    }
    const double frontY = e.hi[1];
    for (int v = 0; v < e.vertices; ++v) {
        const D3 stored = asD3(m.vertexNormals->normals[v]);
        ASSERT_NEAR(length(stored), 16384.0, 2.0) << e.name << " vertex " << v;
        const D3 p = units(m.object->vertices[v]);
        switch (e.kind) {
        // All lettering vertices lie on the front or the back plane, and their normals point
        // exactly along y. The side walls add nothing to them, so the averaged sum is not used
        // here.
        case Kind::Lettering: {
            const bool front = std::abs(p.y - frontY) < 0.01;
            ASSERT_TRUE(front || std::abs(p.y - e.lo[1]) < 0.01) << e.name << " vertex " << v << " off both faces";
            ASSERT_EQ(stored.y, front ? 16384 : -16384) << e.name << " vertex " << v;
            ASSERT_EQ(stored.x, 0);
            ASSERT_EQ(stored.z, 0);
            break;
        }
        case Kind::Grid:
            ASSERT_EQ(stored.y, -16384);
            break;
        case Kind::Pipe:
            // The first ring, vertices 0 to 13, and the last, 26 x 14 = 364 to 377, face straight
            // along -z instead of blending cap and wall. The other rings and the two cap centres,
            // 378 and 379, fall through to the averaged rule.
            if (v < 14 || (v >= 364 && v < 378)) {
                ASSERT_EQ(stored.z, -16384) << "end ring vertex " << v;
                break;
            }
            [[fallthrough]];
        default: {
            const D3 expected = e.kind == Kind::Ray ? turned(unit(sums[v])) : unit(sums[v]);
            ASSERT_GT(dot(unit(stored), expected), kOneDegree) << e.name << " vertex " << v;
        }
        }
    }
}

// The name function makes the listing read MeshCatalogue.../Mesh01 instead of a bare index.
// GoogleTest needs these names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(All, MeshCatalogue, testing::ValuesIn(kCatalogue),
                         [](const testing::TestParamInfo<Expected> &info) { return std::string(info.param.name); });

// Rings, torus and frame: K positions along the ring, M around the tube, tube first.
TEST(MeshShapes, ToriHaveTheirSegmentsAndRadii)
{
    resetMeshCatalogue();
    // R is the radius of the ring and r that of the tube; cx and cz place the centre in the plane
    // y = 0. K times M must equal the mesh's vertex count.
    struct Torus {
        const MeshSet *set;
        int K, M;
        double R, r, cx, cz;
    };
    const Torus tori[] = {{&Mesh01, 24, 12, 61.8, 34.14, 0.37, 1.11}, {&Mesh03, 24, 6, 100, 10, 1.11, 1.11},
                          {&Mesh04, 24, 6, 80, 10, 1.11, 1.11},       {&Mesh05, 24, 6, 60, 10, 1.11, 1.11},
                          {&Mesh06, 24, 6, 40, 10, 1.11, 1.11},       {&Mesh07, 4, 6, 37.6, 16.1, 1.11, 0.37}};
    for (const Torus &t : tori)
        for (int k = 0; k < t.K; ++k)
            for (int mm = 0; mm < t.M; ++mm) {
                const double phi = 2 * M_PI * k / t.K, theta = 2 * M_PI * mm / t.M;
                // For Mesh01, k = 0 and mm = 0 give z = 1.11 + 61.8 + 34.14 = 97.05, and mm = 1
                // gives y = -34.14 x sin 30° = -17.07. These are the first two stored vertices, so
                // the order of the vertices is checked along with the shape.
                const D3 p = units(t.set->object->vertices[k * t.M + mm]);
                const D3 centre{t.cx + t.R * std::sin(phi), 0, t.cz + t.R * std::cos(phi)};
                EXPECT_NEAR(length(p - centre), t.r, 0.02);
                EXPECT_NEAR(p.y, -t.r * std::sin(theta), 0.02);
                EXPECT_NEAR(std::hypot(p.x - t.cx, p.z - t.cz), t.R + t.r * std::cos(theta), 0.02);
            }
}

// The knot: 80 rings of 8 whose centres wind twice around the y axis and swing five times
// up and down.
TEST(MeshShapes, KnotWindsTwiceAroundAndFiveTimesThroughItsTube)
{
    resetMeshCatalogue();
    std::vector<D3> centres;
    // The mean of a ring's eight vertices is its centre, which leaves the path of the knot without
    // its tube.
    for (int k = 0; k < 80; ++k) {
        D3 c{0, 0, 0};
        for (int s = 0; s < 8; ++s)
            c = c + units(Mesh02.object->vertices[k * 8 + s]);
        centres.push_back({c.x / 8, c.y / 8, c.z / 8});
    }
    double turn = 0;
    int crossings = 0;
    for (int k = 0; k < 80; ++k) {
        const D3 a = centres[k], b = centres[(k + 1) % 80];
        // The remainder folds each step into -pi to pi. Going from 3.1 to -3.1 then counts as 0.08
        // and not as -6.2, so the steps add up to the true winding.
        turn += std::remainder(std::atan2(b.x, b.z) - std::atan2(a.x, a.z), 2 * M_PI);
        // Each full swing crosses y = 0 twice, so five swings give ten crossings. The modulo above
        // joins the last ring to the first, without which the closing step would be missed.
        if ((a.y < 0) != (b.y < 0))
            ++crossings;
        const double distance = std::hypot(a.x, a.z);
        EXPECT_TRUE(distance > 30 && distance < 96) << k;
        EXPECT_LE(std::abs(a.y), 50.0) << k;
    }
    // Two turns are 4 pi; the absolute value accepts either direction of travel.
    EXPECT_NEAR(std::abs(turn), 4 * M_PI, 1e-6);
    EXPECT_EQ(crossings, 10);
}

// The pipe: 27 rings of 14 on an arc of radius 189.9 from (-0.2, 0, 0.4) to (-379.9, 0, 0.4).
TEST(MeshShapes, PipeBendsThroughHalfACircle)
{
    resetMeshCatalogue();
    const D3 arcCentre{-190.05, 0, 0.4};
    for (int j = 0; j < 27; ++j) {
        D3 c{0, 0, 0};
        for (int s = 0; s < 14; ++s)
            c = c + units(Mesh21.object->vertices[j * 14 + s]);
        c = {c.x / 14, c.y / 14, c.z / 14};
        // 27 rings make 26 steps from 0 to pi. Ring 0 lands on x = -190.05 + 189.85 = -0.2 and
        // ring 26 on -379.9; ring 13 is the top of the arc.
        const double alpha = M_PI * j / 26;
        EXPECT_NEAR(c.x, arcCentre.x + 189.85 * std::cos(alpha), 0.05) << j;
        EXPECT_NEAR(c.z, arcCentre.z + 189.85 * std::sin(alpha), 0.05) << j;
        for (int s = 0; s < 14; ++s)
            EXPECT_NEAR(length(units(Mesh21.object->vertices[j * 14 + s]) - c), 39.9, 0.02);
    }
    // The rings take vertices 0 to 377, so these two are the centres of the end caps and must sit
    // on the ends of the arc.
    const D3 firstEnd = units(Mesh21.object->vertices[378]), lastEnd = units(Mesh21.object->vertices[379]);
    EXPECT_NEAR(firstEnd.x, -0.2, 0.1);
    EXPECT_NEAR(lastEnd.x, -379.9, 0.1);
    EXPECT_NEAR(firstEnd.z, 0.4, 0.01);
    EXPECT_NEAR(lastEnd.z, 0.4, 0.01);
}

TEST(MeshShapes, Mesh20IsMirrorSymmetricAboutXZero)
{
    resetMeshCatalogue();
    std::vector<D3> points;
    for (int v = 0; v < 446; ++v)
        points.push_back(units(Mesh20.object->vertices[v]));
    // Searches all points for each mirrored one, so the order of the vertices does not matter. A
    // point on x = 0 is its own mirror image.
    for (const D3 &p : points) {
        double nearest = 1e9;
        for (const D3 &q : points)
            nearest = std::min(nearest, length(q - D3{-p.x, p.y, p.z}));
        ASSERT_LT(nearest, 0.001);
    }
}

// Raw stored integers, compared exactly and without conversion to units, so that a change in
// rounding or element order shows up.
struct FirstEntries {
    const MeshSet *set;
    std::array<std::array<std::int32_t, 3>, 4> vertices;
    std::array<std::array<int, 3>, 4> faces;
    std::array<std::array<int, 2>, 4> pairs;
    std::array<std::array<int, 3>, 4> uvFaces;
    std::array<std::array<int, 3>, 4> faceNormals;
    std::array<std::array<int, 3>, 4> vertexNormals;
};

TEST(MeshFirstEntries, Mesh01AndMesh19StartAsPublished)
{
    resetMeshCatalogue();
    const FirstEntries cases[] = {
        {&Mesh01,
         {{{24182, 0, 6360137}, {24182, -1118667, 6060389}, {24182, -1937585, 5241471}, {24182, -2237334, 4122804}}},
         {{{0, 13, 12}, {0, 1, 13}, {1, 14, 13}, {1, 2, 14}}},
         {{{0, 0}, {21, 0}, {42, 0}, {64, 0}}},
         {{{0, 14, 13}, {0, 1, 14}, {1, 15, 14}, {1, 2, 15}}},
         {{{2067, -4208, 15699}, {2067, -4208, 15699}, {1518, -11536, 11535}, {1518, -11536, 11535}}},
         {{{0, 0, 16384}, {-96, -8199, 14185}, {-166, -14192, 8183}, {-194, -16383, 0}}}},
        {&Mesh19,
         {{{-6937399, 0, -6551306}, {-5298999, 0, -6551306}, {-3660599, 0, -6551306}, {-2022199, 0, -6551306}}},
         {{{9, 0, 10}, {1, 10, 0}, {10, 1, 11}, {2, 11, 1}}},
         {{{0, 0}, {32, 0}, {64, 0}, {96, 0}}},
         {{{27, 18, 28}, {19, 28, 18}, {28, 19, 29}, {20, 29, 19}}},
         {{{0, -16384, 0}, {0, -16384, 0}, {0, -16384, 0}, {0, -16384, 0}}},
         {{{0, -16384, 0}, {0, -16384, 0}, {0, -16384, 0}, {0, -16384, 0}}}},
    };
    for (const FirstEntries &c : cases)
        for (int i = 0; i < 4; ++i) {
            const MeshSet &m = *c.set;
            const Vertex3 &v = m.object->vertices[i];
            // The extra parentheses keep the commas inside the braces from being taken as
            // separators between the macro's arguments.
            EXPECT_EQ((std::array<std::int32_t, 3>{v.x, v.y, v.z}), c.vertices[i]) << i;
            const Triangle16 &f = m.faces->faces[i], &uf = m.uvFaces->faces[i];
            EXPECT_EQ((std::array<int, 3>{f.a, f.b, f.c}), c.faces[i]) << i;
            EXPECT_EQ((std::array<int, 3>{uf.a, uf.b, uf.c}), c.uvFaces[i]) << i;
            EXPECT_EQ((std::array<int, 2>{m.uvs->pairs[i].u, m.uvs->pairs[i].v}), c.pairs[i]) << i;
            const Normal3 &fn = m.faceNormals->normals[i], &vn = m.vertexNormals->normals[i];
            EXPECT_EQ((std::array<int, 3>{fn.x, fn.y, fn.z}), c.faceNormals[i]) << i;
            EXPECT_EQ((std::array<int, 3>{vn.x, vn.y, vn.z}), c.vertexNormals[i]) << i;
        }
    // The torus's texture grid: 13 pairs per row around the tube, 25 rows along the ring.
    EXPECT_EQ(Mesh01.uvs->pairs[12].u, 256);
    // The second row starts at 256 / 24 = 10.67, stored cut to 10. Pair 324 is the last one, 25 x
    // 13 - 1.
    EXPECT_EQ(Mesh01.uvs->pairs[13].v, 10);
    EXPECT_EQ(Mesh01.uvs->pairs[324].v, 256);
}

TEST(MeshReset, RestoresEveryRecordAfterChanges)
{
    resetMeshCatalogue();
    // Copies, not references: the loop below changes the records, and a reference would change
    // with them.
    const Vertex3 firstVertex = Mesh22.object->vertices[5];
    const Normal3 firstNormal = Mesh22.faceNormals->normals[7];
    for (const Expected &e : kCatalogue) {
        Object3D &o = *e.set->object;
        o.position[0] = 11, o.position[2] = -2000;
        // Moves every vertex one unit along x, so a reset that restored only part of the array
        // would be caught.
        for (int v = 0; v < o.vertexCount; ++v)
            o.vertices[v].x += 65536;
        e.set->faceNormals->normals[0].x = 99;
        e.set->vertexNormals->normals[0].y = 99;
        e.set->faces->faces[0].a = 1;
        e.set->uvs->pairs[0].u = 7;
        // The counts must come back too, not just the arrays. This comes after the vertex loop,
        // which reads a different count.
        e.set->faces->count = 0;
    }
    resetMeshCatalogue();
    EXPECT_EQ(Mesh01.object->vertices[0].x, 24182);
    EXPECT_EQ(Mesh22.object->vertices[5].x, firstVertex.x);
    EXPECT_EQ(Mesh22.faceNormals->normals[7].z, firstNormal.z);
    for (const Expected &e : kCatalogue) {
        EXPECT_EQ(e.set->object->position[0], 0) << e.name;
        EXPECT_EQ(e.set->object->position[2], 0) << e.name;
        EXPECT_EQ(e.set->faces->count, e.faces) << e.name;
        EXPECT_EQ(e.set->object->vertexCount, e.vertices) << e.name;
    }
    EXPECT_EQ(Mesh01.faceNormals->normals[0].x, 2067);
    EXPECT_EQ(Mesh01.vertexNormals->normals[0].y, 0);
    EXPECT_EQ(Mesh19.faces->faces[0].a, 9);
    EXPECT_EQ(Mesh19.uvs->pairs[1].u, 32);
}

} // namespace
