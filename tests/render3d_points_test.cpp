// Dots, wireframe and particles, and the passes that order particles.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "fx/fx.h"
#include "render3d/render3d.h"

namespace {

constexpr Fixed16 kUnit = 65536;

struct Points {
    std::vector<Vertex3> vertices;
    std::vector<Triangle16> faces;
    Object3D object{};
    FaceList faceList{};

    Points(std::vector<Vertex3> v, std::vector<Triangle16> f = {}) : vertices(std::move(v)), faces(std::move(f))
    {
        object.vertexCount = static_cast<std::int32_t>(vertices.size());
        object.vertices = vertices.data();
        faceList = {static_cast<Index16>(faces.size()), faces.data()};
    }
};

Vertex3 units(int x, int y, int z) { return {x * kUnit, y * kUnit, z * kUnit}; }

std::vector<int> changedPixels(const std::vector<Pixel32> &screen, Pixel32 background)
{
    std::vector<int> changed;
    for (int i = 0; i < kScreenPixels; ++i)
        if (screen[i] != background)
            changed.push_back(i);
    return changed;
}

TEST(RenderDots, EachVertexReplacesOnePixelAtTwoThirdsScale)
{
    struct Case {
        Vertex3 v;
        int x, y; // -1: nothing drawn
    };
    const Case cases[] = {
        {units(0, 0, 0), 160, 120},      {units(10, 0, 50), 170, 120}, // the face renderers would put it on column 175
        {units(-10, 20, -50), 155, 130}, {units(159, 119, 50), 319, 239},
        {units(-160, 0, 50), -1, -1}, // column 0 is left out
        {units(0, -120, 50), -1, -1}, // and row 0
        {units(160, 0, 50), -1, -1},  // column 320 is off the screen
        {units(0, 0, 150), -1, -1},   // at the eye's depth or nearer
        {units(0, 0, 1000), -1, -1},
    };
    const Pixel32 background = pack(1, 2, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.v.x << ", " << c.v.y << ", " << c.v.z);
        Points p({c.v});
        std::vector<Pixel32> screen(kScreenPixels, background);
        renderDots(p.object, screen.data());
        const std::vector<int> changed = changedPixels(screen, background);
        if (c.x < 0) {
            EXPECT_TRUE(changed.empty());
        } else {
            ASSERT_EQ(changed, std::vector<int>{c.y * kScreenWidth + c.x});
            EXPECT_EQ(screen[changed[0]], pack(178, 229, 255));
        }
    }

    // The position's low 16 bits are added; a later vertex overwrites an earlier one.
    Points p({units(0, 0, 0), units(1, 0, 0), units(0, 0, 0)});
    p.object.position[0] = 65536 + 4;
    p.object.position[2] = -150; // scale 100 / 300: vertex 1 lands on the same column as vertex 0
    std::vector<Pixel32> screen(kScreenPixels, background);
    renderDots(p.object, screen.data());
    EXPECT_EQ(changedPixels(screen, background), std::vector<int>{120 * kScreenWidth + 161});
}

TEST(RenderWireframe, AddsEachFaceOutlineOfTheProjectedCorners)
{
    // A square at depth 0 in two faces sharing the diagonal from corner 0 to corner 2.
    const std::vector<Vertex3> square = {units(-20, -20, 0), units(20, -20, 0), units(20, 20, 0), units(-20, 20, 0)};
    const std::vector<Triangle16> faces = {{0, 1, 2}, {0, 2, 3}};
    Points p(square, faces);
    std::vector<Pixel32> screen(kScreenPixels, 0);
    renderWireframe(p.faceList, p.object, 200, 0, 0, screen.data());

    std::vector<Pixel32> expected(kScreenPixels, 0);
    drawTriangleOutlineAddClipped(140, 100, 180, 100, 180, 140, 200, 0, 0, expected.data());
    drawTriangleOutlineAddClipped(140, 100, 180, 140, 140, 140, 200, 0, 0, expected.data());
    EXPECT_EQ(screen, expected);
    // The shared diagonal is added twice and saturates; the outer edges are added once.
    const int once = static_cast<int>(std::count(screen.begin(), screen.end(), pack(200, 0, 0)));
    const int twice = static_cast<int>(std::count(screen.begin(), screen.end(), pack(255, 0, 0)));
    EXPECT_GE(once, 4 * 38);
    EXPECT_GE(twice, 38);
    EXPECT_EQ(once + twice + std::count(screen.begin(), screen.end(), 0u), kScreenPixels);
    EXPECT_EQ(screen[100 * kScreenWidth + 160], pack(200, 0, 0));

    // A face with a corner at depth 150 or nearer is skipped whole.
    struct Case {
        int corner, depth;
        bool firstDrawn, secondDrawn;
    };
    for (const Case &c :
         {Case{1, 150, false, true}, Case{0, 150, false, false}, Case{3, 400, true, false}, Case{1, 149, true, true}}) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " at depth " << c.depth);
        Points q(square, faces);
        q.vertices[c.corner].z = c.depth * kUnit;
        std::vector<Pixel32> near(kScreenPixels, 0);
        renderWireframe(q.faceList, q.object, 0, 0, 100, near.data());
        std::vector<Pixel32> blank(kScreenPixels, 0);
        Points first(q.vertices, {faces[0]}), second(q.vertices, {faces[1]});
        std::vector<Pixel32> one(kScreenPixels, 0), two(kScreenPixels, 0);
        renderWireframe(first.faceList, first.object, 0, 0, 100, one.data());
        renderWireframe(second.faceList, second.object, 0, 0, 100, two.data());
        EXPECT_EQ(one != blank, c.firstDrawn);
        EXPECT_EQ(two != blank, c.secondDrawn);
        EXPECT_EQ(near != blank, c.firstDrawn || c.secondDrawn);
    }
}

struct Cloud {
    std::vector<Particle3> particles;
    ParticleSet set{};
    Cloud(std::vector<Particle3> p, float count, float x = 0, float y = 0, float z = 0) : particles(std::move(p))
    {
        set.count = count;
        set.position[0] = x;
        set.position[1] = y;
        set.position[2] = z;
        set.particles = particles.data();
    }
};

TEST(RenderParticles, AddsTheSpriteScaledByDepthAroundTheProjectedPoint)
{
    struct Case {
        float px, py, pz;
        Particle3 p;
        int left, top, size; // size 0: nothing drawn
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}, 157, 117, 7},            // scale 0.0199: 7 x 7 pixels
        {10.9f, -5.5f, 0.7f, {0, 0, 0}, 167, 112, 7}, // the position is truncated
        {0, 0, 0, {30, 0, 50}, 215, 115, 11},         // x 30 at depth 50 lands 60 right of centre
        {0, 0, 0, {0, 0, 99}, 153, 113, 14},
        {0, 0, 0, {0, 0, 100}, 0, 0, 0},    // at the eye's depth
        {0, 0, 50, {0, 0, 50.5f}, 0, 0, 0}, // 50 + 50.5 truncates to 100
        {0, 0, 0, {0, 0, -126}, 0, 0, 0},   // too small to cover a pixel
        {0, 0, 0, {0, 0, -127}, 0, 0, 0},   // scale 0
        {0, 0, 0, {0, 0, -400}, 0, 0, 0},   // negative scale
    };
    const std::vector<Pixel32> sprite(400 * 400, pack(40, 50, 60));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "particle " << c.p.x << ", " << c.p.y << ", " << c.p.z);
        Cloud cloud({c.p}, 1.0f, c.px, c.py, c.pz);
        std::vector<Pixel32> screen(kScreenPixels, pack(1, 1, 1));
        renderParticles(cloud.set, screen.data(), sprite.data());
        const std::vector<int> changed = changedPixels(screen, pack(1, 1, 1));
        ASSERT_EQ(static_cast<int>(changed.size()), c.size * c.size);
        if (c.size == 0)
            continue;
        EXPECT_EQ(changed.front(), c.top * kScreenWidth + c.left);
        EXPECT_EQ(changed.back(), (c.top + c.size - 1) * kScreenWidth + c.left + c.size - 1);
        EXPECT_EQ(screen[changed.front()], pack(41, 51, 61));
    }

    // The count is truncated: 1.9 draws one particle of two.
    Cloud two({{0, 0, 0}, {-60, 0, 0}}, 1.9f);
    std::vector<Pixel32> screen(kScreenPixels, 0);
    renderParticles(two.set, screen.data(), sprite.data());
    EXPECT_EQ(changedPixels(screen, 0).size(), 49u);
}

TEST(SortParticles, OnePassOfExchangesTowardAscendingTruncatedZ)
{
    // Keys 5, 3, 4, 1 (z truncated toward zero); the carried words travel with their index.
    Cloud cloud({{0, 0, 5.7f}, {0, 0, 3.2f}, {0, 0, 4.9f}, {0, 0, 1.0f}}, 4.0f, 0, 0, -1000);
    const auto keysAfter = [&](void (*pass)(ParticleOrder &, const ParticleSet &)) {
        std::vector<ParticleOrderEntry> entries;
        for (int i = 0; i < 4; ++i)
            entries.push_back({i, {100u + i, 200u + i}});
        ParticleOrder order{4, entries.data()};
        pass(order, cloud.set);
        std::vector<int> keys;
        for (const ParticleOrderEntry &e : entries) {
            EXPECT_EQ(e.carried[0], 100u + e.index);
            EXPECT_EQ(e.carried[1], 200u + e.index);
            keys.push_back(static_cast<int>(cloud.particles[e.index].z));
        }
        return keys;
    };
    EXPECT_EQ(keysAfter(sortParticlesForward), (std::vector<int>{3, 4, 1, 5}));
    EXPECT_EQ(keysAfter(sortParticlesBackward), (std::vector<int>{1, 5, 3, 4}));

    // Equal truncated keys are not exchanged; counts below two do nothing.
    Cloud close({{0, 0, -0.5f}, {0, 0, 0.5f}, {0, 0, 3.9f}, {0, 0, 3.1f}}, 4.0f);
    std::vector<ParticleOrderEntry> entries = {{0, {}}, {1, {}}, {2, {}}, {3, {}}};
    ParticleOrder order{4, entries.data()};
    sortParticlesForward(order, close.set);
    sortParticlesBackward(order, close.set);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].index, i);
    ParticleOrder single{1, entries.data()};
    entries[0].index = 3;
    sortParticlesForward(single, close.set);
    sortParticlesBackward(single, close.set);
    EXPECT_EQ(entries[0].index, 3);
}

} // namespace
