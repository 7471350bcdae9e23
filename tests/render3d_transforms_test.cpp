// Object transforms: placement, movement, scaling and turns, exact to the bit.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "render3d/render3d.h"
#include "render3d/transforms_local.h"

// Comparison and printing for the records, found by argument-dependent lookup.
static bool operator==(const Vertex3 &p, const Vertex3 &q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
static bool operator==(const Normal3 &p, const Normal3 &q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
static void PrintTo(const Vertex3 &v, std::ostream *os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
static void PrintTo(const Normal3 &v, std::ostream *os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace {

// A one-off mesh: vertices, one vertex normal per vertex and some face normals.
struct Posable {
    std::vector<Vertex3> vertices;
    std::vector<Normal3> vertexNormals;
    std::vector<Normal3> faceNormals;
    Object3D object{};
    NormalList vn{};
    NormalList fn{};

    Posable(std::vector<Vertex3> v, std::vector<Normal3> n, std::vector<Normal3> f)
        : vertices(std::move(v)), vertexNormals(std::move(n)), faceNormals(std::move(f))
    {
        object.vertexCount = static_cast<std::int32_t>(vertices.size());
        object.vertices = vertices.data();
        vn = {static_cast<Index16>(vertexNormals.size()), vertexNormals.data()};
        fn = {static_cast<Index16>(faceNormals.size()), faceNormals.data()};
    }
    void rotate(float a, float b, float c) { rotateObject(object, vn, fn, a, b, c); }
};

TEST(RotateObject, TurnsVerticesAndBothNormalListsByTruncatedSteps)
{
    struct Case {
        float a, b, c;
        Vertex3 vertex, expectedVertex;
        Normal3 normal, expectedNormal;
    };
    const Case cases[] = {
        // 1.57 rad is short of a quarter turn; results are truncated, not rounded.
        {157, 0, 0, {65536, 0, 0}, {52, 65535, 0}, {16384, 0, 0}, {13, 16383, 0}},
        {0, 0, 157, {0, 0, 65536}, {0, -65535, 52}, {0, 0, 16384}, {0, -16383, 13}},
        {0, 157, 0, {65536, 0, 0}, {52, 0, 65535}, {0, 0, 16384}, {-16383, 0, 13}},
        // Cosine and sine are evaluated in double precision and then rounded to float; the
        // float library functions give 0.525494516 here and x = 3443880.
        {101.75f, 0, 0, {6553600, 0, 0}, {3443881, 5575783, 0}, {0, 0, 16384}, {0, 0, 16384}},
        // Each plane's cosine is used as rounded to float: unrounded it would give 1755165184.
        {50, 0, 0, {2000000000, 0, 0}, {1755165056, 958851072, 0}, {16384, 0, 0}, {14378, 7854, 0}},
        {0, 50, 0, {2000000000, 0, 0}, {1755165056, 0, 958851072}, {16384, 0, 0}, {14378, 0, 7854}},
        {0, 0, 50, {0, 2000000000, 0}, {0, 1755165056, 958851072}, {0, 16384, 0}, {0, 14378, 7854}},
        // No turn: coordinates below 256 units and all normals stay as they are.
        {0, 0, 0, {16777215, -16777215, 12345}, {16777215, -16777215, 12345}, {-5, 16383, -32768}, {-5, 16383, -32768}},
        // Above 2^24 the rounding to single precision shows even without a turn.
        {0, 0, 0, {16777217, -16777219, 16777219}, {16777216, -16777220, 16777220}, {1, 2, 3}, {1, 2, 3}},
        // The new z of the x-z step is not rounded to single precision: 16777219 reaches the
        // y-z step intact (rounded it would be 16777220 and give y = -16777215).
        {0, 0, 157, {0, 0, 16777219}, {0, -16777214, 13359}, {0, 16384, 0}, {0, 13, 16383}},
    };
    for (const Case &c : cases) {
        Posable m({c.vertex}, {c.normal}, {c.normal});
        m.rotate(c.a, c.b, c.c);
        SCOPED_TRACE(testing::Message() << "angles " << c.a << ", " << c.b << ", " << c.c);
        EXPECT_EQ(m.vertices[0], c.expectedVertex);
        EXPECT_EQ(m.vertexNormals[0], c.expectedNormal);
        EXPECT_EQ(m.faceNormals[0], c.expectedNormal);
    }
}

TEST(RotateObject, TurnThenInverseComesBackWithinTwoSteps)
{
    std::vector<Vertex3> vertices;
    for (int i = 0; i < 50; ++i)
        vertices.push_back({(i * 977 - 24000) * 131, (i * 613 % 5000 - 2500) * 257, (i * 331 - 8000) * 89});
    Posable m(vertices, std::vector<Normal3>(vertices.size(), Normal3{0, 0, 16384}), {});
    int worst = 0;
    for (float angle : {1.0f, 37.0f, 157.0f, 300.0f, -511.0f}) {
        m.rotate(angle, 0, 0);
        m.rotate(-angle, 0, 0);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            worst = std::max(worst, std::abs(m.vertices[i].x - vertices[i].x));
            worst = std::max(worst, std::abs(m.vertices[i].y - vertices[i].y));
            EXPECT_EQ(m.vertices[i].z, vertices[i].z);
        }
        m.vertices = vertices;
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(worst, 0); // truncation makes the round trip inexact in general
}

TEST(RotateObject, ReadsOnlyTheLowSixteenBitsOfTheVertexCount)
{
    Posable m({{65536, 0, 0}, {65536, 0, 0}, {65536, 0, 0}}, {{16384, 0, 0}, {16384, 0, 0}, {16384, 0, 0}},
              {{16384, 0, 0}});
    m.object.vertexCount = 0x10002; // low 16 bits: 2
    m.rotate(157, 0, 0);
    EXPECT_EQ(m.vertices[1], (Vertex3{52, 65535, 0}));
    EXPECT_EQ(m.vertices[2], (Vertex3{65536, 0, 0}));
    EXPECT_EQ(m.vertexNormals[1], (Normal3{13, 16383, 0}));
    EXPECT_EQ(m.vertexNormals[2], (Normal3{16384, 0, 0}));
    EXPECT_EQ(m.faceNormals[0], (Normal3{13, 16383, 0}));
}

TEST(RotateObject, FaceNormalsStayWithTheirFaces)
{
    // A triangle with its face normal along (b - a) x (c - a), turned about all three planes.
    Posable m({{0, 0, 0}, {20 << 16, 0, 0}, {0, 30 << 16, 0}}, std::vector<Normal3>(3, Normal3{0, 0, 16384}),
              {{0, 0, 16384}});
    m.rotate(30, 50, 70);
    const auto &v = m.vertices;
    const double ab[3] = {double(v[1].x - v[0].x), double(v[1].y - v[0].y), double(v[1].z - v[0].z)};
    const double ac[3] = {double(v[2].x - v[0].x), double(v[2].y - v[0].y), double(v[2].z - v[0].z)};
    const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR(m.faceNormals[0].x, 16384 * n[0] / len, 3);
    EXPECT_NEAR(m.faceNormals[0].y, 16384 * n[1] / len, 3);
    EXPECT_NEAR(m.faceNormals[0].z, 16384 * n[2] / len, 3);
    EXPECT_EQ(m.vertexNormals[1], m.faceNormals[0]);
}

// Random vectors for holding a turn to the plain one. A round draws all its vectors from one
// reach: scene sizes; the largest values whose turns never wrap (coordinates up to 2^30, whose
// turns come close to 2^31, normal components up to 18000); or a mix of everything from small to
// the ends of 32 bits (where turned coordinates leave 32 bits and wrap) and of 16 bits (where
// turned normals leave 16 bits and wrap).
struct RandomVectors {
    std::mt19937 random;
    int reach = 0;

    explicit RandomVectors(std::uint32_t seed) : random(seed) {}

    std::int32_t between(std::int64_t low, std::int64_t high)
    {
        return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(low, high)(random));
    }
    // Near -edge - 1 or edge, or anywhere between them.
    std::int32_t upTo(std::int32_t edge)
    {
        switch (between(0, 2)) {
        case 0:
            return between(edge - 3, edge);
        case 1:
            return between(-std::int64_t{edge} - 1, -std::int64_t{edge} + 2);
        default:
            return between(-std::int64_t{edge} - 1, edge);
        }
    }
    Fixed16 coordinate()
    {
        if (reach == 0)
            return between(-(1 << 24), 1 << 24);
        if (reach == 1)
            return upTo((1 << 30) - 1);
        switch (between(0, 5)) {
        case 0:
            return between(-(1 << 24), 1 << 24);
        case 1:
            return between(-(1 << 30), 1 << 30);
        case 2:
            return between(INT32_MIN, INT32_MAX);
        case 3:
            return upTo(INT32_MAX);
        // About 2^31 / sqrt(2): turned by an eighth of a turn, this comes to about 2^31.
        case 4:
            return between(0, 1) ? between(1518500000, 1518500500) : -between(1518500000, 1518500500);
        default:
            return 0;
        }
    }
    Normal14 component()
    {
        if (reach == 0)
            return static_cast<Normal14>(between(-16384, 16384));
        if (reach == 1)
            return static_cast<Normal14>(upTo(18000));
        switch (between(0, 3)) {
        case 0:
            return static_cast<Normal14>(between(-16384, 16384));
        case 1:
            return static_cast<Normal14>(between(INT16_MIN, INT16_MAX));
        case 2:
            return static_cast<Normal14>(upTo(INT16_MAX));
        default:
            return 0;
        }
    }
    float angle()
    {
        const float special[] = {0, 157, -157, 78.5f, 314, 471, 1.0f, -0.25f};
        if (between(0, 3) == 0)
            return special[between(0, 7)];
        return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(random);
    }
    Vertex3 vertex() { return {coordinate(), coordinate(), coordinate()}; }
    Normal3 normal() { return {component(), component(), component()}; }
};

// Turns a copy of `m` with `turn` and compares every record with the plain turn of another.
void expectSameTurn(render3d_detail::RotateFunction turn, const Posable &m, float a, float b, float c)
{
    Posable expected = m, actual = m;
    for (Posable *p : {&expected, &actual}) {
        p->object.vertices = p->vertices.data();
        p->vn.normals = p->vertexNormals.data();
        p->fn.normals = p->faceNormals.data();
    }
    render3d_detail::rotateObjectScalar(expected.object, expected.vn, expected.fn, a, b, c);
    turn(actual.object, actual.vn, actual.fn, a, b, c);
    SCOPED_TRACE(testing::Message() << "angles " << a << ", " << b << ", " << c << "; vertex count 0x" << std::hex
                                    << m.object.vertexCount);
    ASSERT_EQ(actual.vertices, expected.vertices);
    ASSERT_EQ(actual.vertexNormals, expected.vertexNormals);
    ASSERT_EQ(actual.faceNormals, expected.faceNormals);
}

TEST(RotateObject, FasterTurnsGiveThePlainTurnsBits)
{
    struct Named {
        const char *name;
        render3d_detail::RotateFunction turn;
    };
    std::vector<Named> turns = {{"rotateObject", rotateObject}};
    if (render3d_detail::RotateFunction simd = render3d_detail::simdRotate())
        turns.push_back({"vector turn", simd});

    RandomVectors r(20261216);
    for (int round = 0; round < 3000; ++round) {
        // Lists of any length, most of them not a whole number of four-vector groups, longer than
        // the turned count (the rest must stay as it is); the vertex count's high 16 bits are
        // not read, and low 16 bits with the sign bit set turn no vertex at all.
        r.reach = round % 3;
        const int count = r.between(0, 23), extra = r.between(0, 5), faces = r.between(0, 23);
        std::vector<Vertex3> vertices;
        std::vector<Normal3> vertexNormals, faceNormals;
        for (int i = 0; i < count + extra; ++i) {
            vertices.push_back(r.vertex());
            vertexNormals.push_back(r.normal());
        }
        for (int j = 0; j < faces; ++j)
            faceNormals.push_back(r.normal());
        Posable m(vertices, vertexNormals, faceNormals);
        switch (r.between(0, 3)) {
        case 0:
            m.object.vertexCount = count | r.between(1, 0x7FFF) << 16;
            break;
        case 1:
            m.object.vertexCount = static_cast<std::int32_t>(0xFFFF0000u | static_cast<std::uint32_t>(count));
            break;
        case 2:
            m.object.vertexCount = r.between(0x8000, 0xFFFF) | r.between(0, 3) << 16;
            break; // negative low half
        default:
            m.object.vertexCount = count;
        }
        const float a = r.angle(), b = r.angle(), c = r.angle();
        for (const Named &t : turns) {
            SCOPED_TRACE(t.name);
            expectSameTurn(t.turn, m, a, b, c);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ScaleObject, TruncatesTheDoubleProductAndLeavesPositionAlone)
{
    Posable m({{655360, -655360, 3}, {65536 * 100, 1, -1}}, {{16384, 0, 0}, {0, 0, 16384}}, {});
    m.object.position[0] = 7;
    scaleObject(m.object, 0.7f);
    // The float 0.7 lies slightly below 0.7.
    EXPECT_EQ(m.vertices[0], (Vertex3{458751, -458751, 2}));
    EXPECT_EQ(m.vertices[1], (Vertex3{4587519, 0, 0}));
    EXPECT_EQ(m.object.position[0], 7);
    EXPECT_EQ(m.vertexNormals[0], (Normal3{16384, 0, 0}));
}

TEST(PlaceAndMoveObject, SetAndShiftThePositionOnly)
{
    Posable m({{1, 2, 3}}, {{0, 0, 16384}}, {});
    placeObject(m.object, -0.9f, 1.9f, -2000.5f);
    EXPECT_EQ(m.object.position[0], 0);
    EXPECT_EQ(m.object.position[1], 1);
    EXPECT_EQ(m.object.position[2], -2000);

    const int wide = 70000; // a wider value keeps its low 16 bits: 4464
    moveObject(m.object, -3, static_cast<std::int16_t>(-40000), static_cast<std::int16_t>(wide));
    EXPECT_EQ(m.object.position[0], -3);
    EXPECT_EQ(m.object.position[1], 1 + 25536);
    EXPECT_EQ(m.object.position[2], -2000 + 4464);
    EXPECT_EQ(m.vertices[0], (Vertex3{1, 2, 3}));
}

} // namespace
