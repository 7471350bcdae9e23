// Object renderers: projection, near limits, texture and environment-map coordinates, face
// order, back faces, and a golden picture of a small environment-mapped torus.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "golden.h"
#include "render3d/render3d.h"

namespace {

constexpr Fixed16 kUnit = 65536;

// The six records of one mesh over owned arrays.
struct TestMesh {
    std::vector<Vertex3> vertices;
    std::vector<Triangle16> faces;
    std::vector<UvPair> uvs;
    std::vector<Triangle16> uvFaces;
    std::vector<Normal3> faceNormals;
    std::vector<Normal3> vertexNormals;
    Object3D object{};
    FaceList faceList{};
    UvList uvList{};
    UvFaceList uvFaceList{};
    NormalList faceNormalList{};
    NormalList vertexNormalList{};

    // Points the records at the arrays; call after every change of an array's size.
    void bind()
    {
        object.vertexCount = static_cast<std::int32_t>(vertices.size());
        object.vertices = vertices.data();
        faceList = {static_cast<Index16>(faces.size()), faces.data()};
        uvList = {static_cast<Index16>(uvs.size()), uvs.data()};
        uvFaceList = {static_cast<Index16>(uvFaces.size()), uvFaces.data()};
        faceNormalList = {static_cast<Index16>(faceNormals.size()), faceNormals.data()};
        vertexNormalList = {static_cast<Index16>(vertexNormals.size()), vertexNormals.data()};
    }
};

// One triangle with corners given in whole units, every vertex normal n, texture
// coordinates (0, 0), (255, 0), (0, 255) for corners a, b, c.
TestMesh triangle(const int (&corners)[3][3], Normal3 n = {0, 0, 16384})
{
    TestMesh m;
    for (const auto &c : corners)
        m.vertices.push_back({c[0] * kUnit, c[1] * kUnit, c[2] * kUnit});
    m.faces = {{0, 1, 2}};
    m.uvs = {{0, 0}, {255, 0}, {0, 255}};
    m.uvFaces = {{0, 1, 2}};
    m.faceNormals = {{0, 0, 16384}};
    m.vertexNormals = {n, n, n};
    m.bind();
    return m;
}

// A torus about the z axis: major radius R, tube radius r (units), n x m quads, two faces
// each, wound so that (b - a) x (c - a) points out of the surface.
TestMesh torus(double R, double r, int n, int m)
{
    TestMesh t;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double a = 2 * pi * i / n, b = 2 * pi * j / m;
            const double nx = std::cos(b) * std::cos(a), ny = std::cos(b) * std::sin(a), nz = std::sin(b);
            t.vertices.push_back({static_cast<Fixed16>((R * std::cos(a) + r * nx) * kUnit),
                                  static_cast<Fixed16>((R * std::sin(a) + r * ny) * kUnit),
                                  static_cast<Fixed16>(r * nz * kUnit)});
            t.vertexNormals.push_back({static_cast<Normal14>(std::lround(nx * 16384)),
                                       static_cast<Normal14>(std::lround(ny * 16384)),
                                       static_cast<Normal14>(std::lround(nz * 16384))});
        }
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            t.uvs.push_back({static_cast<TexelCoord>(256 * i / n), static_cast<TexelCoord>(256 * j / m)});
    const auto vertex = [&](int i, int j) { return static_cast<Index16>((i % n) * m + j % m); };
    const auto uv = [&](int i, int j) { return static_cast<Index16>(i * (m + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            t.faces.push_back({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)});
            t.uvFaces.push_back({uv(i, j), uv(i + 1, j), uv(i + 1, j + 1)});
            t.faces.push_back({vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)});
            t.uvFaces.push_back({uv(i, j), uv(i + 1, j + 1), uv(i, j + 1)});
        }
    for (const Triangle16 &f : t.faces) {
        const Vertex3 &a = t.vertices[f.a], &b = t.vertices[f.b], &c = t.vertices[f.c];
        const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
        const double v[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
        const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
        const double len = std::sqrt(x * x + y * y + z * z);
        t.faceNormals.push_back({static_cast<Normal14>(std::lround(x / len * 16384)),
                                 static_cast<Normal14>(std::lround(y / len * 16384)),
                                 static_cast<Normal14>(std::lround(z / len * 16384))});
    }
    t.bind();
    return t;
}

struct Frame {
    std::vector<Depth8> depth = std::vector<Depth8>(kScreenPixels, kDepthCleared);
    std::vector<Pixel32> screen;
    explicit Frame(Pixel32 background = 0) : screen(kScreenPixels, background) {}
    Pixel32 at(int x, int y) const { return screen[y * kScreenWidth + x]; }
    int drawnDepths() const
    {
        return static_cast<int>(std::count_if(depth.begin(), depth.end(), [](Depth8 d) { return d != kDepthCleared; }));
    }
};

// Texel (u, v) names its own coordinates: green v, blue u.
const std::vector<Pixel32> &coordinateTexture()
{
    static const std::vector<Pixel32> texture = [] {
        std::vector<Pixel32> t(kTextureSize * kTextureSize);
        for (int v = 0; v < kTextureSize; ++v)
            for (int u = 0; u < kTextureSize; ++u)
                t[v * kTextureSize + u] = pack(0x40, v, u);
        return t;
    }();
    return texture;
}

TEST(Renderers, ProjectCornersWithTruncatedPerspective)
{
    // The corner P is the bottom-left corner of a flat-bottomed triangle, so it is the left
    // end of the lowest drawn row. Coordinates in 16.16 and the position in whole units.
    struct Case {
        Vertex3 p;
        WholeUnit position[3];
        int x, y;
    };
    const Case cases[] = {
        {{10 * kUnit, -20 * kUnit, 0}, {0, 0, 0}, 170, 100},
        {{10 * kUnit, 0, 0}, {0, 0, 75}, 180, 120},                       // depth 75 doubles the scale
        {{10 * kUnit, 0, -150 * kUnit}, {0, 0, 0}, 165, 120},             // depth -150 halves it
        {{-7 * kUnit, 0, -48 * kUnit - kUnit / 2}, {0, 0, -1}, 155, 120}, // -5.25 truncates to -5
        {{-kUnit - kUnit / 2, 0, 0}, {0, 0, 0}, 158, 120},                // whole part of -1.5 is -2
        {{0, 0, 0}, {65536 + 10, -65536 + 7, 0}, 170, 127},               // low 16 bits of the position
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.p.x << ", " << c.p.y << ", " << c.p.z);
        TestMesh m = triangle({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        m.vertices[0] = c.p;
        m.vertices[1] = {c.p.x + 30 * kUnit, c.p.y, c.p.z};
        m.vertices[2] = {c.p.x, c.p.y - 30 * kUnit, c.p.z};
        std::copy(std::begin(c.position), std::end(c.position), m.object.position);
        Frame f;
        renderDepth(m.faceList, m.object, m.faceNormalList, f.depth.data());
        int lowest = -1, left = kScreenWidth;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (f.depth[y * kScreenWidth + x] != kDepthCleared) {
                    if (y > lowest)
                        left = kScreenWidth;
                    lowest = y;
                    left = std::min(left, x);
                }
        EXPECT_EQ(left, c.x);
        EXPECT_EQ(lowest, c.y);
    }
}

TEST(Renderers, SkipFacesWithACornerAtTheNearLimit)
{
    // Corner a sits on the axis, at (160, 120) whatever its depth; b and c at depth 100 land on
    // (172, 120) and (160, 132). The depth buffer is prepared with the face's own depths.
    for (int nearDepth : {129, 130, 149, 150}) {
        SCOPED_TRACE(testing::Message() << "corner depth " << nearDepth);
        TestMesh m = triangle({{0, 0, nearDepth}, {4, 0, 100}, {0, 4, 100}}, Normal3{0, 0, 16384});
        Frame ref;
        fillDepthTriangle(160, 120, nearDepth, 172, 120, 100, 160, 132, 100, ref.depth.data());
        ASSERT_GT(ref.drawnDepths(), 0);

        Frame byRenderer;
        renderDepth(m.faceList, m.object, m.faceNormalList, byRenderer.depth.data());
        EXPECT_EQ(byRenderer.depth == ref.depth, nearDepth < 130);

        const auto drawsWith = [&](auto render) {
            Frame f;
            f.depth = ref.depth;
            render(f);
            return std::count(f.screen.begin(), f.screen.end(), 0u) < kScreenPixels;
        };
        const Pixel32 *tex = coordinateTexture().data();
        EXPECT_EQ(drawsWith([&](Frame &f) {
                      renderTextured(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                                     tex, f.screen.data());
                  }),
                  nearDepth < 130);
        EXPECT_EQ(drawsWith([&](Frame &f) {
                      renderTexturedAdd(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                                        tex, f.screen.data());
                  }),
                  nearDepth < 130);
        EXPECT_EQ(drawsWith([&](Frame &f) {
                      renderEnvMapped(m.faceList, m.object, m.faceNormalList, m.vertexNormalList, f.depth.data(), tex,
                                      f.screen.data());
                  }),
                  nearDepth < 130);
        EXPECT_EQ(drawsWith([&](Frame &f) {
                      renderEnvMappedAdd(m.faceList, m.object, m.faceNormalList, m.vertexNormalList, f.depth.data(),
                                         tex, f.screen.data());
                  }),
                  nearDepth < 150);
    }
}

TEST(Renderers, EnvironmentMapCoordinatesComeFromTheVertexNormals)
{
    struct Case {
        Normal3 n;
        std::uint32_t u, v;
    };
    const Case cases[] = {
        {{8192, -8192, 11585}, 191, 63}, {{16384, 0, 0}, 255, 127},
        {{-16256, 0, 0}, 0, 127},        {{-16384, 0, 0}, 255, 127}, // -128 + 127 = -1 keeps its low 8 bits
        {{0, 0, 16384}, 127, 127},       {{0, 16384, -3}, 127, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "normal " << c.n.x << ", " << c.n.y << ", " << c.n.z);
        TestMesh m = triangle({{-150, -110, 0}, {-140, -110, 0}, {-150, -100, 0}}, c.n);
        for (bool add : {false, true}) {
            Frame f(pack(1, 1, 1));
            renderDepth(m.faceList, m.object, m.faceNormalList, f.depth.data());
            if (add)
                renderEnvMappedAdd(m.faceList, m.object, m.faceNormalList, m.vertexNormalList, f.depth.data(),
                                   coordinateTexture().data(), f.screen.data());
            else
                renderEnvMapped(m.faceList, m.object, m.faceNormalList, m.vertexNormalList, f.depth.data(),
                                coordinateTexture().data(), f.screen.data());
            const Pixel32 expected = add ? addSaturate(pack(0x40, c.v, c.u), pack(1, 1, 1)) : pack(0x40, c.v, c.u);
            for (int y = 11; y <= 19; ++y)
                for (int x = 10; x <= 29 - y; ++x)
                    ASSERT_EQ(f.at(x, y), expected) << x << ", " << y;
            EXPECT_EQ(f.at(10, 10), pack(1, 1, 1));
        }
    }
}

TEST(Renderers, TexturedCornersComeThroughTheTextureFaceList)
{
    // The face projects onto (10, 10), (20, 10), (10, 20); its texture face names pairs
    // 1, 2, 0 of a list holding (0, 255), (0, 0), (255, 0).
    TestMesh m = triangle({{-150, -110, 0}, {-140, -110, 0}, {-150, -100, 0}});
    m.uvs = {{0, 255}, {0, 0}, {255, 0}};
    m.uvFaces = {{1, 2, 0}};
    m.bind();
    Frame f(pack(0, 0, 2));
    renderDepth(m.faceList, m.object, m.faceNormalList, f.depth.data());
    renderTextured(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                   coordinateTexture().data(), f.screen.data());
    EXPECT_EQ(f.at(10, 11), pack(0x40, 25, 25));
    EXPECT_EQ(f.at(18, 11), pack(0x40, 25, 229));
    renderTexturedAdd(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                      coordinateTexture().data(), f.screen.data());
    EXPECT_EQ(f.at(10, 11), pack(0x80, 50, 50));
    EXPECT_EQ(f.at(18, 11), pack(0x80, 50, 255));
    EXPECT_EQ(f.at(19, 11), pack(0, 0, 2));
}

TEST(Renderers, BackFacingFacesAreDrawnAndNormalsDoNotMatter)
{
    const int corners[3][3] = {{-150, -110, 0}, {-140, -110, 0}, {-150, -100, 0}};
    const int reversed[3][3] = {{-150, -110, 0}, {-150, -100, 0}, {-140, -110, 0}};
    TestMesh front = triangle(corners);
    TestMesh back = triangle(reversed);
    back.faceNormals = {{0, 0, -16384}};
    back.uvs = {{0, 0}, {0, 255}, {255, 0}};
    Frame a, b;
    renderDepth(front.faceList, front.object, front.faceNormalList, a.depth.data());
    renderTextured(front.faceList, front.object, front.uvList, front.uvFaceList, front.faceNormalList, a.depth.data(),
                   coordinateTexture().data(), a.screen.data());
    renderDepth(back.faceList, back.object, back.faceNormalList, b.depth.data());
    renderTextured(back.faceList, back.object, back.uvList, back.uvFaceList, back.faceNormalList, b.depth.data(),
                   coordinateTexture().data(), b.screen.data());
    EXPECT_EQ(a.drawnDepths(), 45);
    EXPECT_EQ(b.depth, a.depth);
    EXPECT_EQ(b.screen, a.screen);
}

// Depth pass, then an environment-mapped pass, of a posed torus.
Frame drawTorus(const TestMesh &t, const std::vector<Pixel32> &envMap)
{
    Frame f(pack(8, 16, 32));
    renderDepth(t.faceList, t.object, t.faceNormalList, f.depth.data());
    renderEnvMapped(t.faceList, t.object, t.faceNormalList, t.vertexNormalList, f.depth.data(), envMap.data(),
                    f.screen.data());
    return f;
}

TestMesh posedTorus()
{
    TestMesh t = torus(30, 12, 16, 10);
    rotateObject(t.object, t.vertexNormalList, t.faceNormalList, 40, 70, 110);
    placeObject(t.object, 3.0f, -2.0f, -40.0f);
    return t;
}

std::vector<Pixel32> ringEnvironmentMap()
{
    std::vector<Pixel32> map(kTextureSize * kTextureSize);
    for (int v = 0; v < kTextureSize; ++v)
        for (int u = 0; u < kTextureSize; ++u) {
            const int du = u - 96, dv = v - 80;
            const int ring = static_cast<int>(std::sqrt(double(du * du + dv * dv))) % 32;
            map[v * kTextureSize + u] = pack(std::min(255, 60 + ring * 6), u, 255 - v);
        }
    return map;
}

// The pixels at which two or more faces reach exactly the stored depth: only there may the
// face order show.
std::vector<bool> depthTies(const TestMesh &t, const Frame &f)
{
    std::vector<int> winners(kScreenPixels, 0);
    TestMesh single = t;
    single.faces.resize(1);
    single.bind();
    for (const Triangle16 &face : t.faces) {
        single.faces[0] = face;
        Frame alone;
        renderDepth(single.faceList, single.object, single.faceNormalList, alone.depth.data());
        for (int i = 0; i < kScreenPixels; ++i)
            winners[i] += alone.depth[i] != kDepthCleared && alone.depth[i] == f.depth[i];
    }
    std::vector<bool> ties(kScreenPixels);
    for (int i = 0; i < kScreenPixels; ++i)
        ties[i] = winners[i] >= 2;
    return ties;
}

TEST(Renderers, ClosedMeshGivesTheSamePictureInAnyFaceOrder)
{
    const std::vector<Pixel32> envMap = ringEnvironmentMap();
    TestMesh t = posedTorus();
    const Frame ordered = drawTorus(t, envMap);
    const std::vector<bool> ties = depthTies(t, ordered);
    const int drawn = ordered.drawnDepths();
    ASSERT_GT(drawn, 1500);
    ASSERT_LT(std::count(ties.begin(), ties.end(), true), drawn / 50);

    std::vector<int> order(t.faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(3);
    for (int round = 0; round < 3; ++round) {
        if (round == 0)
            std::reverse(order.begin(), order.end());
        else
            std::shuffle(order.begin(), order.end(), random);
        TestMesh shuffled = t;
        for (std::size_t i = 0; i < order.size(); ++i)
            shuffled.faces[i] = t.faces[order[i]];
        shuffled.bind();
        const Frame f = drawTorus(shuffled, envMap);
        EXPECT_EQ(f.depth, ordered.depth);
        for (int i = 0; i < kScreenPixels; ++i) {
            if (!ties[i]) {
                ASSERT_EQ(f.screen[i], ordered.screen[i]) << "pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
            }
        }
    }
}

// The golden torus is kept as a binary PPM of the window around the screen centre.
constexpr int kGoldenLeft = 96, kGoldenTop = 56, kGoldenSize = 128;

std::string goldenPath() { return std::string(TARVINOX_RENDER3D_DATA) + "/torus_envmapped.ppm"; }

std::vector<std::uint8_t> cropToRgb(const Frame &f)
{
    std::vector<std::uint8_t> rgb;
    for (int y = kGoldenTop; y < kGoldenTop + kGoldenSize; ++y)
        for (int x = kGoldenLeft; x < kGoldenLeft + kGoldenSize; ++x) {
            const Pixel32 p = f.at(x, y);
            rgb.insert(rgb.end(), {std::uint8_t(red(p)), std::uint8_t(green(p)), std::uint8_t(blue(p))});
        }
    return rgb;
}

TEST(Renderers, EnvironmentMappedTorusMatchesTheGoldenPicture)
{
    const Frame f = drawTorus(posedTorus(), ringEnvironmentMap());
    // The whole torus lies inside the kept window.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (f.depth[y * kScreenWidth + x] != kDepthCleared) {
                ASSERT_TRUE(x > kGoldenLeft && x < kGoldenLeft + kGoldenSize - 1 && y > kGoldenTop &&
                            y < kGoldenTop + kGoldenSize - 1)
                    << x << ", " << y;
            }
    const std::vector<std::uint8_t> rgb = cropToRgb(f);
    const std::string header = "P6\n" + std::to_string(kGoldenSize) + " " + std::to_string(kGoldenSize) + "\n255\n";

    if (regeneratingGolden()) {
        std::ofstream out(goldenPath(), std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char *>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        ASSERT_TRUE(out.good()) << "could not write " << goldenPath();
    }

    std::ifstream in(goldenPath(), std::ios::binary);
    ASSERT_TRUE(in.good()) << goldenPath() << " is missing; TARVINOX_REGENERATE_GOLDEN=1 writes it";
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(contents.size(), header.size() + rgb.size());
    ASSERT_EQ(contents.substr(0, header.size()), header);
    int differing = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        differing += std::memcmp(contents.data() + header.size() + i, rgb.data() + i, 3) != 0;
    EXPECT_EQ(differing, 0) << "pixels differing from " << goldenPath();
}

// Two meshes' depth passes, then their colour passes: copying, adding, environment-mapped
// copying and adding (whose near limit of 150 lets faces through that the depth pass skips),
// with the depth passes' two records or without (null). The records must change no pixel.
Frame drawPair(TestMesh &a, TestMesh &b, const std::vector<Pixel32> &envMap, DepthPassRecord *records)
{
    DepthPassRecord *ra = records != nullptr ? &records[0] : nullptr, *rb = records != nullptr ? &records[1] : nullptr;
    Frame f(pack(8, 16, 32));
    renderDepth(a.faceList, a.object, a.faceNormalList, f.depth.data(), ra);
    renderDepth(b.faceList, b.object, b.faceNormalList, f.depth.data(), rb);
    renderTextured(a.faceList, a.object, a.uvList, a.uvFaceList, a.faceNormalList, f.depth.data(),
                   coordinateTexture().data(), f.screen.data(), ra);
    renderEnvMapped(b.faceList, b.object, b.faceNormalList, b.vertexNormalList, f.depth.data(), envMap.data(),
                    f.screen.data(), rb);
    renderEnvMappedAdd(a.faceList, a.object, a.faceNormalList, a.vertexNormalList, f.depth.data(), envMap.data(),
                       f.screen.data(), ra);
    renderTexturedAdd(b.faceList, b.object, b.uvList, b.uvFaceList, b.faceNormalList, f.depth.data(), envMap.data(),
                      f.screen.data(), rb);
    return f;
}

TEST(Renderers, DepthPassRecordsChangeNoPixel)
{
    const std::vector<Pixel32> envMap = ringEnvironmentMap();
    std::mt19937 random(21);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int shown = 0;
    // Kept from round to round, as a scene keeps them from frame to frame: the colour passes
    // test faces for being hidden in some rounds and not in others.
    DepthPassRecord records[2];
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Two interlocking tori, turned and placed at random; some rounds bring them up to the
        // eye, where faces with a corner at depth 130 .. 149 reach only the adding
        // environment-mapped pass.
        TestMesh a = torus(30, 12, 16, 10), b = torus(24, 9, 14, 8);
        const float near = round % 3 == 0 ? 105.0f : -40.0f;
        rotateObject(a.object, a.vertexNormalList, a.faceNormalList, float(pick(0, 628)), float(pick(0, 628)),
                     float(pick(0, 628)));
        rotateObject(b.object, b.vertexNormalList, b.faceNormalList, float(pick(0, 628)), float(pick(0, 628)),
                     float(pick(0, 628)));
        placeObject(a.object, float(pick(-40, 40)), float(pick(-30, 30)), near);
        placeObject(b.object, float(pick(-40, 40)), float(pick(-30, 30)), near + float(pick(-20, 20)));
        const Frame plain = drawPair(a, b, envMap, nullptr);
        const Frame recorded = drawPair(a, b, envMap, records);
        EXPECT_EQ(recorded.depth, plain.depth);
        ASSERT_EQ(recorded.screen, plain.screen);
        shown += plain.drawnDepths() > 0;
    }
    EXPECT_EQ(shown, 12);
}

// A record is followed only while it is of the mesh where it stands: a face whose rows it
// clears is passed over, but once the mesh has moved, or for another depth buffer, the colour
// pass draws every face again.
TEST(Renderers, ADepthPassRecordIsFollowedOnlyForTheSameMeshInTheSamePlace)
{
    TestMesh m = triangle({{-150, -110, 0}, {-140, -110, 0}, {-150, -100, 0}});
    const auto colour = [&m](Frame &f, DepthPassRecord &record) {
        renderTextured(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                       coordinateTexture().data(), f.screen.data(), &record);
    };
    const auto drawn = [](const Frame &f) {
        return std::count_if(f.screen.begin(), f.screen.end(), [](Pixel32 p) { return p != 0; });
    };

    Frame f;
    DepthPassRecord record;
    renderDepth(m.faceList, m.object, m.faceNormalList, f.depth.data(), &record);
    ASSERT_EQ(record.rows.size(), 1u);
    EXPECT_EQ(record.rows[0].top, 11);
    EXPECT_EQ(record.rows[0].bottom, 19);
    colour(f, record);
    EXPECT_EQ(drawn(f), 45);

    record.rows[0] = {1, 0}; // as if the face had been hidden
    std::fill(f.screen.begin(), f.screen.end(), 0u);
    colour(f, record);
    EXPECT_EQ(drawn(f), 0);

    // Moved by a unit in depth and drawn again where the depth pass left the moved face:
    // the record no longer fits, so it is drawn in full.
    Frame moved;
    moveObject(m.object, 0, 0, 1);
    renderDepth(m.faceList, m.object, m.faceNormalList, moved.depth.data());
    colour(moved, record);
    EXPECT_EQ(drawn(moved), 45);

    // Back in place, but over another depth buffer.
    moveObject(m.object, 0, 0, -1);
    Frame other;
    renderDepth(m.faceList, m.object, m.faceNormalList, other.depth.data());
    colour(other, record);
    EXPECT_EQ(drawn(other), 45);

    // In place over the first depth buffer, but with a vertex of the mesh itself moved five
    // units to the right: the face is drawn in full, and wider.
    m.vertices[1].x += 5 * kUnit;
    std::fill(f.depth.begin(), f.depth.end(), kDepthCleared);
    std::fill(f.screen.begin(), f.screen.end(), 0u);
    renderDepth(m.faceList, m.object, m.faceNormalList, f.depth.data());
    colour(f, record);
    EXPECT_GT(drawn(f), 45);
}

// Copies of one mesh, each coloured right after its own depth pass, give the picture of all
// their depth passes first (in any order, each with its own record) and then their colour
// passes in the same order: each pixel shows the last copy drawn at the largest depth there.
// The copies overlap, some nearer, some farther, and the flat ones lie level with one another
// where they overlap, so that the order of the colour passes shows.
TEST(Renderers, CopiesColouredAfterAllTheirDepthPassesMatchCopiesColouredOneByOne)
{
    struct Copy {
        TestMesh *mesh;
        float x, y, z;
    };
    TestMesh ring = torus(20, 8, 12, 8);
    rotateObject(ring.object, ring.vertexNormalList, ring.faceNormalList, 50, 90, 20);
    TestMesh flat = triangle({{-30, -20, 0}, {30, -20, 0}, {-30, 25, 0}});
    const Copy copies[] = {{&ring, -10, 0, -60}, {&flat, -5, 0, -40}, {&ring, 15, 5, -50}, {&flat, 5, 4, -40},
                           {&ring, 0, -8, -30},  {&flat, -2, 9, -40}, {&ring, 25, -5, -70}};
    const auto place = [](const Copy &c) { placeObject(c.mesh->object, c.x, c.y, c.z); };
    const auto colour = [](const Copy &c, Frame &f, DepthPassRecord *record) {
        const TestMesh &m = *c.mesh;
        renderTextured(m.faceList, m.object, m.uvList, m.uvFaceList, m.faceNormalList, f.depth.data(),
                       coordinateTexture().data(), f.screen.data(), record);
    };

    Frame oneByOne;
    for (const Copy &c : copies) {
        place(c);
        renderDepth(c.mesh->faceList, c.mesh->object, c.mesh->faceNormalList, oneByOne.depth.data());
        colour(c, oneByOne, nullptr);
    }

    Frame depthFirst;
    std::vector<DepthPassRecord> records(std::size(copies));
    for (std::size_t i = std::size(copies); i-- > 0;) {
        place(copies[i]);
        renderDepth(copies[i].mesh->faceList, copies[i].mesh->object, copies[i].mesh->faceNormalList,
                    depthFirst.depth.data(), &records[i]);
    }
    for (std::size_t i = 0; i < std::size(copies); ++i) {
        place(copies[i]);
        colour(copies[i], depthFirst, &records[i]);
    }

    EXPECT_EQ(depthFirst.depth, oneByOne.depth);
    EXPECT_EQ(depthFirst.screen, oneByOne.screen);
    // The level copies do tie: coloured in the other order, the picture differs.
    Frame reversed = depthFirst;
    for (std::size_t i = std::size(copies); i-- > 0;) {
        place(copies[i]);
        colour(copies[i], reversed, nullptr);
    }
    EXPECT_NE(reversed.screen, oneByOne.screen);
}

} // namespace
