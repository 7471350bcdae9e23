// Scenes 6 to 9: golden frames, the water scene's stamps, drop and alternating fields, scene 8's
// texture windows, the backgrounds, the strip and banner of scene 7, and no turn when dt is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scene_harness.h"

namespace {

constexpr int kGrid = 256; // water grid side
constexpr int kStencilCells = 64000;

bool onGridBorder(int cell)
{
    const int x = cell % kGrid, y = cell / kGrid;
    return x == 0 || y == 0 || x == kGrid - 1 || y == kGrid - 1;
}

// The harness with scene 6 set up and its setup clock reading t0 pinned, so tau = t - t0 is exact.
class WaterScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMeshCatalogue();
        timer_.stop();
        timer_.set(kT0);
        ASSERT_EQ(timer_.time(), kT0);
        harness_.context().readTimer = [this] { return timer_.time(); };
    }

    WaterHeight *fieldA() { return harness_.context().water[0]; }
    WaterHeight *fieldB() { return harness_.context().water[1]; }

    std::vector<Pixel32> frameAtTau(float tau, float dt = 0.02f) { return harness_.frame(kScene6, kT0 + tau, dt); }

    // The cell the last drop went into: 512 in both fields (nothing else is in the first frames).
    int dropCell()
    {
        for (int i = 0; i < kGrid * kGrid; ++i) {
            if (fieldA()[i] == 512 && fieldB()[i] == 512)
                return i;
        }
        return -1;
    }

    static constexpr float kT0 = 100.0f;
    ptc::Timer timer_;
    SceneHarness harness_;
};

TEST_F(WaterScene, SetupComposesTheSurroundingsAndClearsTheFields)
{
    // The picture around the pool: image 19 with image 21 added at columns 220..319, rows 0..89.
    std::vector<Pixel32> expected = pixelsOf(harness_.image(19));
    const std::vector<Pixel32> overlay = pixelsOf(harness_.image(21));
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 100; ++x) {
            Pixel32 &p = expected[std::size_t(y * kScreenWidth + 220 + x)];
            p = addSaturate(p, overlay[std::size_t(y * 100 + x)]);
        }
    }

    // The fields come dirty from the allocator, before the setup.
    std::fill(fieldA(), fieldA() + kWaterEntries, std::int16_t(77));
    std::fill(fieldB(), fieldB() + kWaterEntries, std::int16_t(-77));
    harness_.setup(kScene6);

    EXPECT_EQ(pixelsOf(harness_.backBuffer()), expected);
    EXPECT_TRUE(std::all_of(fieldA(), fieldA() + kWaterEntries, [](std::int16_t h) { return h == 0; }));
    EXPECT_TRUE(std::all_of(fieldB(), fieldB() + kWaterEntries, [](std::int16_t h) { return h == 0; }));

    // The pool lies in the lower part of the view; above it the setup's picture stays, frame
    // after frame, and nothing is copied into the back buffer after a frame.
    constexpr int kAbovePool = 150 * kScreenWidth;
    for (float tau : {1.0f, 1.02f, 1.04f}) {
        const auto frame = frameAtTau(tau);
        ASSERT_TRUE(std::equal(frame.begin(), frame.begin() + kAbovePool, expected.begin())) << tau;
        EXPECT_NE(frame, expected) << "the pool is drawn";
        EXPECT_EQ(pixelsOf(harness_.backBuffer()), frame);
    }
}

TEST_F(WaterScene, StampWindowsAreOpenAndUseTheirOwnStencil)
{
    struct Case {
        float tau;
        int stencil; // 0: nothing stamped
    };
    const Case cases[] = {
        {8.99f, 0}, {9.0f, 0},   {9.00001f, 22}, {9.5f, 22}, {9.99999f, 22}, {10.0f, 0},
        {19.0f, 0}, {19.5f, 23}, {20.0f, 0},     {29.0f, 0}, {29.5f, 24},    {30.0f, 0},
    };
    for (const Case &c : cases) {
        SceneHarness harness;
        harness.context().readTimer = [this] { return timer_.time(); };
        harness.setup(kScene6);
        harness.frame(kScene6, kT0 + c.tau, 0.02f); // the first frame: A is current
        const std::int16_t *a = harness.context().water[0];
        const std::int16_t *b = harness.context().water[1];
        std::vector<Pixel32> stencil(kGrid * kGrid, 0u);
        if (c.stencil)
            stencil = pixelsOf(harness.image(c.stencil));
        for (int i = 0; i < kGrid * kGrid; ++i) {
            if (a[i] == 512 && b[i] == 512)
                continue; // the drop
            const bool stamped = i < kStencilCells && red(stencil[std::size_t(i)]) != 0 && !onGridBorder(i);
            ASSERT_EQ(a[i], stamped ? 100 : 0) << "tau " << c.tau << " cell " << i;
        }
    }
}

TEST_F(WaterScene, StampsSkipFramesOnWhichBIsCurrent)
{
    harness_.setup(kScene6);
    frameAtTau(8.9f); // A current, outside the window
    frameAtTau(9.4f); // B current: inside the window, yet nothing is stamped
    EXPECT_EQ(std::count(fieldA(), fieldA() + kGrid * kGrid, 100), 0);
    frameAtTau(9.45f); // A current again: stamped
    const std::vector<Pixel32> stencil = pixelsOf(harness_.image(22));
    const int drop = dropCell();
    for (int i = 0; i < kStencilCells; ++i) {
        if (i != drop && red(stencil[std::size_t(i)]) != 0 && !onGridBorder(i)) {
            ASSERT_EQ(fieldA()[i], 100) << i;
        }
    }
}

TEST_F(WaterScene, FirstDropBecomesADipRingedByARise)
{
    harness_.setup(kScene6);
    // t = 1: (64 sin 1.2 + 127, 64 sin 1.7 + 127) truncates to (186, 190).
    harness_.frame(kScene6, 1.0f, 0.0f);
    const int first = 190 * kGrid + 186;
    for (int i = 0; i < kWaterEntries; ++i) {
        const std::int16_t expected = i == first ? 512 : 0;
        ASSERT_EQ(fieldA()[i], expected) << i;
        ASSERT_EQ(fieldB()[i], expected) << i;
    }

    // t = 3: the second drop goes to (98, 67); the step has turned the first into -480 in A,
    // (0 - 512) damped by -512 >> 4, and each of its eight neighbours into 128 - 8 = 120.
    harness_.frame(kScene6, 3.0f, 2.0f);
    const int second = 67 * kGrid + 98;
    for (int i = 0; i < kWaterEntries; ++i) {
        const int dx = i % kGrid - 186, dy = i / kGrid - 190;
        std::int16_t expected = 0;
        if (i == first)
            expected = -480;
        else if (i < kGrid * kGrid && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
            expected = 120;
        else if (i == second)
            expected = 512;
        ASSERT_EQ(fieldA()[i], expected) << i;
        ASSERT_EQ(fieldB()[i], i == first || i == second ? 512 : 0) << i;
    }
}

TEST_F(WaterScene, DropFollowsItsPathWithinCells63To191)
{
    struct Case {
        float t;
        int x, y;
    };
    // 3.92699075: sin(1.2 t) is -1 to within 4e-15, column 63; 2.7719934: row 63. The top of
    // the path is 190: no float t makes the sine exactly 1, so column 191 is never reached.
    const Case cases[] = {
        {1.0f, 186, 190}, {3.0f, 98, 67}, {3.92699075f, 63, 151}, {2.7719934f, 115, 63}, {1.30899692f, 190, 177},
    };
    for (const Case &c : cases) {
        SceneHarness harness;
        harness.context().readTimer = [this] { return timer_.time(); };
        harness.setup(kScene6);
        harness.frame(kScene6, c.t, 0.02f);
        const int expected = c.y * kGrid + c.x;
        EXPECT_EQ(harness.context().water[0][expected], 512) << c.t;
        EXPECT_EQ(harness.context().water[1][expected], 512) << c.t;
    }

    // Over more than a whole cycle of both sines, every drop lies inside the band.
    harness_.setup(kScene6);
    int lowest = kGrid, highest = -1;
    for (int k = 0; k < 200; ++k) {
        harness_.frame(kScene6, 0.5f + 0.029f * float(k), 0.029f);
        const int drop = dropCell();
        ASSERT_GE(drop, 0) << k;
        for (int v : {drop % kGrid, drop / kGrid}) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    EXPECT_GE(lowest, 63);
    EXPECT_LE(highest, 191);
}

TEST_F(WaterScene, GoldenFrames)
{
    // Image 22 becomes a red ring on green (green is never stamped), so the stamp shows as rings.
    auto *stencil = static_cast<Pixel32 *>(harness_.image(22).lock());
    for (int i = 0; i < kGrid * kGrid; ++i) {
        const int dx = i % kGrid - 128, dy = i / kGrid - 100;
        const int d2 = dx * dx + dy * dy;
        stencil[i] = d2 >= 30 * 30 && d2 <= 36 * 36 ? pack(200, 0, 0) : pack(0, 255, 0);
    }
    harness_.image(22).unlock();

    harness_.setup(kScene6);
    std::vector<Pixel32> frame;
    // Ripples from the drop alone, then the stamped ring spreading out.
    for (int k = 0; k < 12; ++k)
        frame = frameAtTau(2.0f + 0.04f * float(k));
    EXPECT_EQ(compareGolden(frame, "scenes/scene6_drop_ripples"), "");
    for (int k = 0; k < 12; ++k)
        frame = frameAtTau(9.6f + 0.04f * float(k));
    EXPECT_EQ(compareGolden(frame, "scenes/scene6_stamp_rings"), "");
}

// Scene 7 ---------------------------------------------------------------------------------

TEST(Scene7, StripBlinksAndBannerJittersOverTheBackground)
{
    struct Case {
        float t;
        bool strip; // sin(6 t) < 0
        int x, y;   // banner position
    };
    const Case cases[] = {
        {0.0f, false, 48, 192}, // every sine exactly 0: no strip, the banner in its middle place
        {0.3f, false, 47, 191}, {0.45f, false, 47, 192}, {1.15f, false, 48, 191},
        {0.6f, true, 48, 192},  {0.8f, true, 47, 191},
    };
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness harness;
        harness.setup(kScene7);
        harness.frame(kScene7, c.t, 0.0f); // leaves image 28 in the back buffer
        const auto frame = harness.frame(kScene7, c.t, 0.0f);
        EXPECT_EQ(pixelsOf(harness.backBuffer()), pixelsOf(harness.image(28)));

        std::vector<Pixel32> expected = pixelsOf(harness.image(28));
        const std::vector<Pixel32> strip = pixelsOf(harness.image(26));
        const std::vector<Pixel32> banner = pixelsOf(harness.image(25));
        for (int y = 0; y < kScreenHeight && c.strip; ++y) {
            for (int x = 0; x < 100; ++x) {
                Pixel32 &p = expected[std::size_t(y * kScreenWidth + x)];
                p = addSaturate(p, strip[std::size_t(y * 100 + x)]);
            }
        }
        for (int y = 0; y < 47; ++y) {
            for (int x = 0; x < 271; ++x) {
                Pixel32 &p = expected[std::size_t((c.y + y) * kScreenWidth + c.x + x)];
                p = addSaturate(p, banner[std::size_t(y * 271 + x)]);
            }
        }
        // Everything away from the object, which stays inside columns 40..279 of rows 0..174.
        for (int i = 0; i < kScreenPixels; ++i) {
            const int x = i % kScreenWidth, y = i / kScreenWidth;
            if (x >= 40 && x < 280 && y < 175)
                continue;
            ASSERT_EQ(frame[std::size_t(i)], expected[std::size_t(i)]) << "t " << c.t << " at " << x << ", " << y;
        }
    }
}

TEST(Scene7, GoldenFrames)
{
    resetMeshCatalogue();
    SceneHarness harness;
    harness.setup(kScene7);
    std::vector<Pixel32> frame;
    for (int k = 0; k <= 20; ++k) {
        frame = harness.frame(kScene7, 2.0f + 0.05f * float(k), 0.05f);
        if (k == 0) {
            EXPECT_EQ(compareGolden(frame, "scenes/scene7_first_frame"), "");
        }
    }
    EXPECT_EQ(compareGolden(frame, "scenes/scene7_tumbled"), "");
}

// Scene 8 ---------------------------------------------------------------------------------

TEST(Scene8, TextureWindowsScrollWithPeriod255)
{
    struct Case {
        float t;
        int row, shift;
    };
    // -200 t and -50 t truncated, then 255 added until they are not negative.
    const Case cases[] = {
        {0.0f, 0, 0}, {1.0f, 55, 205}, {25.5f, 0, 0}, {0.5f, 155, 230}, {3.0f, 165, 105}, {0.004f, 0, 0},
    };
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness harness;
        harness.setup(kScene8);
        const std::vector<Pixel32> before = pixelsOf(harness.backBuffer());
        const auto frame = harness.frame(kScene8, c.t, 0.0f);

        // The same pose drawn by hand from the expected windows over the same picture.
        std::vector<Pixel32> expected = before;
        std::vector<std::int16_t> depth(kScreenPixels, kDepthCleared);
        const auto *image27 = static_cast<const Pixel32 *>(harness.image(27).lock());
        const MeshSet &pipe = Mesh21;
        renderDepth(*pipe.faces, *pipe.object, *pipe.faceNormals, depth.data());
        renderTextured(*pipe.faces, *pipe.object, *pipe.uvs, *pipe.uvFaces, *pipe.faceNormals, depth.data(),
                       image27 + c.row * kTextureSize, expected.data());
        renderTexturedAdd(*pipe.faces, *pipe.object, *pipe.uvs, *pipe.uvFaces, *pipe.faceNormals, depth.data(),
                          image27 + c.shift, expected.data());
        harness.image(27).unlock();
        ASSERT_EQ(frame, expected) << "t " << c.t;
        // Nothing refreshes the back buffer.
        EXPECT_EQ(pixelsOf(harness.backBuffer()), frame);
    }
}

TEST(Scene8, GoldenFrames)
{
    resetMeshCatalogue();
    SceneHarness harness;
    harness.setup(kScene8);
    std::vector<Pixel32> frame;
    // What the pipe once covered keeps its last colour while the spin sweeps on.
    for (int k = 0; k <= 24; ++k)
        frame = harness.frame(kScene8, 4.0f + 0.05f * float(k), 0.05f);
    EXPECT_EQ(compareGolden(frame, "scenes/scene8_swept"), "");
}

// Scene 9 ---------------------------------------------------------------------------------

TEST(Scene9, GoldenFramesOverImage18)
{
    resetMeshCatalogue();
    SceneHarness harness;
    harness.setup(kScene9);
    std::vector<Pixel32> frame;
    for (int k = 0; k <= 10; ++k) {
        frame = harness.frame(kScene9, 30.0f + 0.1f * float(k), 0.1f);
        EXPECT_EQ(pixelsOf(harness.backBuffer()), pixelsOf(harness.image(18)));
    }
    EXPECT_EQ(compareGolden(frame, "scenes/scene9_swayed"), "");
}

// Scenes 7 to 9: a zero dt turns nothing, any other dt turns the mesh ------------------------

// Every stored number of a mesh's vertices, normals and position, in order.
std::vector<std::int32_t> meshState(const MeshSet &mesh)
{
    std::vector<std::int32_t> state(mesh.object->position, mesh.object->position + 3);
    for (std::int32_t i = 0; i < mesh.object->vertexCount; ++i) {
        const Vertex3 &v = mesh.object->vertices[i];
        state.insert(state.end(), {v.x, v.y, v.z});
    }
    for (const NormalList *list : {mesh.vertexNormals, mesh.faceNormals}) {
        for (int i = 0; i < list->count; ++i) {
            const Normal3 &n = list->normals[i];
            state.insert(state.end(), {n.x, n.y, n.z});
        }
    }
    return state;
}

TEST(Scenes7To9, ZeroDtTurnsNothing)
{
    struct Case {
        const Scene *scene;
        const MeshSet *mesh;
    };
    const Case cases[] = {{&kScene7, &Mesh20}, {&kScene8, &Mesh21}, {&kScene9, &Mesh22}};
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness harness;
        harness.setup(*c.scene);
        const std::vector<std::int32_t> posed = meshState(*c.mesh);
        harness.frame(*c.scene, 7.0f, 0.0f);
        harness.frame(*c.scene, 7.0f, 0.0f);
        EXPECT_EQ(meshState(*c.mesh), posed) << c.scene->name;
        harness.frame(*c.scene, 7.05f, 0.05f);
        EXPECT_NE(meshState(*c.mesh), posed) << c.scene->name;
    }
}

} // namespace
