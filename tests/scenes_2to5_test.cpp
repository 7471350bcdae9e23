// Scenes 2 to 5: golden frames, where banners, sprites and beat images land, what turns and
// moves, the end-of-frame background copy, the near limit and the panel queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/config.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "scene_harness.h"

namespace {

void writePixels(ptc::Surface &surface, const std::vector<Pixel32> &pixels)
{
    auto *target = static_cast<Pixel32 *>(surface.lock());
    std::copy(pixels.begin(), pixels.end(), target);
    surface.unlock();
}

// Everything a turn or a move can change in a mesh.
struct MeshState {
    std::vector<std::int32_t> values;
    bool operator==(const MeshState &) const = default;
};

MeshState stateOf(const MeshSet &mesh)
{
    MeshState state;
    const Object3D &object = *mesh.object;
    state.values.assign(object.position, object.position + 3);
    for (std::int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex3 &v = object.vertices[i];
        state.values.insert(state.values.end(), {v.x, v.y, v.z});
    }
    for (const NormalList *list : {mesh.faceNormals, mesh.vertexNormals}) {
        for (int i = 0; i < list->count; ++i) {
            const Normal3 &n = list->normals[i];
            state.values.insert(state.values.end(), {n.x, n.y, n.z});
        }
    }
    return state;
}

std::vector<Pixel32> solid(std::size_t count, Pixel32 colour) { return std::vector<Pixel32>(count, colour); }

// Checks that `shown` is `reference` with the image added at (x, y), cut at the screen edges,
// and unchanged everywhere else. Where an object drawn after the image covers it, both frames
// show the object: with `coverable` such pixels may equal the reference, but at least half of
// the visible rectangle must show the addition.
std::string checkAdded(const std::vector<Pixel32> &reference, const std::vector<Pixel32> &shown,
                       const std::vector<Pixel32> &image, int width, int height, int x, int y, bool coverable)
{
    int inside = 0, added = 0;
    for (int sy = 0; sy < kScreenHeight; ++sy) {
        for (int sx = 0; sx < kScreenWidth; ++sx) {
            const std::size_t i = std::size_t(sy * kScreenWidth + sx);
            const int u = sx - x, v = sy - y;
            const std::string where = " at (" + std::to_string(sx) + ", " + std::to_string(sy) + ")";
            if (u < 0 || u >= width || v < 0 || v >= height) {
                if (shown[i] != reference[i])
                    return "changed outside the image" + where;
                continue;
            }
            ++inside;
            const Pixel32 expected = addSaturate(reference[i], image[std::size_t(v * width + u)]);
            if (shown[i] == expected)
                ++added;
            else if (!coverable || shown[i] != reference[i])
                return "not the saturated sum" + where;
        }
    }
    if (added < (coverable ? (inside + 1) / 2 : inside))
        return "only " + std::to_string(added) + " of " + std::to_string(inside) + " pixels show the image";
    return "";
}

// A harness with the scene set up on fresh meshes and one frame drawn, so the back buffer holds
// the scene's background.
struct Prepared {
    SceneHarness harness;

    Prepared(const Scene &scene, float t, const std::function<void(SceneHarness &)> &prepare = {})
    {
        resetMeshCatalogue();
        if (prepare)
            prepare(harness);
        harness.setup(scene);
        harness.frame(scene, t, 0.0f);
    }
};

// ---- Goldens ---------------------------------------------------------------------------------

struct GoldenStep {
    float t, dt;
    bool beat;
    const char *golden; // null: a frame on the way, not compared
};

void runGoldens(const Scene &scene, const std::vector<GoldenStep> &steps,
                const std::function<void(SceneHarness &)> &prepare = {})
{
    resetMeshCatalogue();
    SceneHarness harness;
    if (prepare)
        prepare(harness);
    // A beat waiting from before the scene is not cleared by its setup.
    harness.markers.beat.store(steps.front().beat ? 1 : 0);
    harness.setup(scene);
    ASSERT_EQ(harness.markers.beat.load(), steps.front().beat ? 1 : 0);
    for (const GoldenStep &step : steps) {
        harness.markers.beat.store(step.beat ? 1 : 0);
        const auto frame = harness.frame(scene, step.t, step.dt);
        if (step.golden) {
            EXPECT_EQ(compareGolden(frame, std::string("scenes/") + step.golden), "") << step.golden;
            if (step.beat) {
                EXPECT_EQ(harness.markers.beat.load(), 0) << step.golden;
            }
        }
    }
}

TEST(Scene2, GoldenFrames)
{
    // The first frame carries a waiting beat over the black buffer, with the sprite shown;
    // the second golden is a later frame over image 4 with the sprite hidden.
    std::vector<GoldenStep> steps = {{20.5f, 0.25f, true, "scene2_first_beat"}};
    for (int i = 1; i < 25; ++i)
        steps.push_back({20.5f + 0.02f * float(i), 0.02f, false, nullptr});
    steps.push_back({21.0f, 0.02f, false, "scene2_later"});
    runGoldens(kScene2, steps);
}

TEST(Scene3, GoldenFrames)
{
    std::vector<GoldenStep> steps = {{40.0f, 0.4f, true, "scene3_first_beat"}};
    for (int i = 1; i < 40; ++i)
        steps.push_back({40.0f + 0.05f * float(i), 0.05f, false, nullptr});
    steps.push_back({42.0f, 0.05f, false, "scene3_later"});
    runGoldens(kScene3, steps);
}

TEST(Scene4, GoldenFrames)
{
    // At 4.5 pi the front layer lies at z = 200, past the near limit, and is gone.
    std::vector<GoldenStep> steps = {{60.0f, 0.4f, true, "scene4_first_beat"},
                                     {61.0f, 1.0f, false, "scene4_later"},
                                     {14.137167f, 0.02f, false, "scene4_front_layer_gone"}};
    runGoldens(kScene4, steps);
}

TEST(Scene5, GoldenFrames)
{
    // The setup reads t0 = 10 from the stopped timer. Frames every 1/20 s: the first panel
    // enters at once; 7.5 s later the second is at z = -100.
    std::vector<GoldenStep> steps = {{10.3f, 0.3f, false, "scene5_first"}};
    for (int i = 1; i <= 150; ++i)
        steps.push_back({10.3f + 0.05f * float(i), 0.05f, false, i == 150 ? "scene5_later" : nullptr});
    runGoldens(kScene5, steps, [](SceneHarness &h) {
        h.timer().stop();
        h.timer().set(10.0);
    });
}

// ---- Images added over the picture ------------------------------------------------------------

struct OverlayCase {
    const Scene *scene;
    int slot;
    float t;
    bool beat;      // the image is the beat image: the flag is set for the frame
    bool shown;     // false: the frame must not show it at all
    int x, y;       // where its top-left texel lands
    bool coverable; // drawn before the objects, which may cover it
};

// The frame with the slot's image, against the same frame with the image blacked out, at dt = 0
// so nothing turns between the two.
void checkOverlay(const OverlayCase &c, const std::function<void(SceneHarness &)> &prepare = {})
{
    Prepared p(*c.scene, c.t, prepare);
    SceneHarness &h = p.harness;
    ptc::Surface &surface = h.image(c.slot);
    const std::vector<Pixel32> image = pixelsOf(surface);

    writePixels(surface, solid(image.size(), 0));
    h.markers.beat.store(c.beat ? 1 : 0);
    const auto reference = h.frame(*c.scene, c.t, 0.0f);
    writePixels(surface, image);
    h.markers.beat.store(c.beat ? 1 : 0);
    const auto shown = h.frame(*c.scene, c.t, 0.0f);

    const std::string label =
        std::string(c.scene->name) + " image " + std::to_string(c.slot) + " t " + std::to_string(c.t);
    if (c.shown)
        EXPECT_EQ(checkAdded(reference, shown, image, surface.width(), surface.height(), c.x, c.y, c.coverable), "")
            << label;
    else
        EXPECT_TRUE(shown == reference) << label;
    EXPECT_EQ(h.markers.beat.load(), 0) << label;
}

TEST(Scenes2To5, BannersSpritesAndBeatImagesLandWhereTheyShould)
{
    const OverlayCase cases[] = {
        // Scene 2's banner: x 149 while sin 12t < 0, else 150; y 0 while sin 15t < 0, else 1.
        {&kScene2, 5, 0.0f, false, true, 150, 1, false},
        {&kScene2, 5, 0.25f, false, true, 150, 0, false},
        {&kScene2, 5, 0.3f, false, true, 149, 0, false},
        {&kScene2, 5, 0.5f, false, true, 149, 1, false},
        // The beat strip at (1, 1): rows 1..239, its last row below the screen dropped.
        {&kScene2, 6, 2.0f, true, true, 1, 1, true},
        // The blinking sprite: only while sin 6t < 0 (at t = 0 the sine is exactly 0), and cut
        // at the right edge: nothing of it reaches the left columns of the next rows.
        {&kScene2, 7, 0.0f, false, false, 0, 0, false},
        {&kScene2, 7, 0.1f, false, false, 0, 0, false},
        {&kScene2, 7, 0.55f, false, true, 230, 160, true},
        {&kScene2, 7, 2.0f, false, true, 230, 160, true},
        // Scene 3's banner: x 0 or 1, y 149 or 150; its beat image at (254, 1).
        {&kScene3, 11, 0.01f, false, true, 1, 150, false},
        {&kScene3, 11, 0.19f, false, true, 1, 149, false},
        {&kScene3, 11, 0.25f, false, true, 0, 149, false},
        {&kScene3, 11, 0.37f, false, true, 0, 150, false},
        {&kScene3, 12, 1.0f, true, true, 254, 1, true},
        // Scene 4's banner: x and y 0 or 1; its 246 x 133 beat image one pixel in from the
        // right and bottom edges, or two.
        {&kScene4, 14, 0.01f, false, true, 1, 1, false},
        {&kScene4, 14, 0.2f, false, true, 1, 0, false},
        {&kScene4, 14, 0.25f, false, true, 0, 0, false},
        {&kScene4, 14, 0.4f, false, true, 0, 1, false},
        {&kScene4, 15, 0.01f, true, true, 73, 106, true},
        {&kScene4, 15, 0.04f, true, true, 72, 105, true},
    };
    for (const OverlayCase &c : cases)
        checkOverlay(c);
}

TEST(Scene4, BeatImageIsPlacedFromItsOwnSize)
{
    // A 100 x 50 image 15 ends one or two pixels in from the right and bottom edges as well.
    const std::vector<Pixel32> pixels = makeTestImage(15, 100, 50);
    const auto useSmall = [&pixels](SceneHarness &h) { h.replaceImage(kScene4Beat, 100, 50, pixels); };

    const OverlayCase cases[] = {
        {&kScene4, 15, 0.01f, true, true, 219, 189, true},
        {&kScene4, 15, 0.02f, true, true, 219, 188, true},
        {&kScene4, 15, 0.03f, true, true, 218, 189, true},
        {&kScene4, 15, 0.04f, true, true, 218, 188, true},
    };
    for (const OverlayCase &c : cases)
        checkOverlay(c, useSmall);
}

// ---- Turns, moves and placement ---------------------------------------------------------------

TEST(Scenes2To5, ZeroDtTurnsNothingButStillDraws)
{
    struct Case {
        const Scene *scene;
        std::vector<const MeshSet *> meshes; // every mesh that must keep its vertices and normals
        std::vector<const MeshSet *> placed; // meshes the frame places anew
        float t;
    };
    const Case cases[] = {
        {&kScene2, {&Mesh01, &Mesh02}, {}, 3.0f},
        {&kScene3, {&Mesh03, &Mesh04, &Mesh05, &Mesh06}, {&Mesh03, &Mesh04, &Mesh05, &Mesh06}, 3.0f},
        {&kScene4, {&Mesh07}, {&Mesh07}, 3.0f},
        {&kScene5,
         {&Mesh08, &Mesh09, &Mesh10, &Mesh11, &Mesh12, &Mesh13, &Mesh14, &Mesh15, &Mesh16, &Mesh17, &Mesh18},
         {&Mesh08},
         13.0f},
    };
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness h;
        h.timer().stop();
        h.timer().set(10.0);
        h.setup(*c.scene);
        std::vector<MeshState> before;
        for (const MeshSet *mesh : c.meshes)
            before.push_back(stateOf(*mesh));

        h.frame(*c.scene, c.t, 0.0f);
        for (std::size_t m = 0; m < c.meshes.size(); ++m) {
            MeshState after = stateOf(*c.meshes[m]);
            const bool placed = std::find(c.placed.begin(), c.placed.end(), c.meshes[m]) != c.placed.end();
            if (placed) // the position may change, nothing else
                std::copy_n(before[m].values.begin(), 3, after.values.begin());
            EXPECT_TRUE(after == before[m]) << c.scene->name << " mesh " << m;
        }
        const std::int16_t *depth = h.context().depth;
        const auto drawn =
            std::count_if(depth, depth + kScreenPixels, [](std::int16_t d) { return d != kDepthCleared; });
        EXPECT_GT(drawn, 1000) << c.scene->name;
    }
}

TEST(Scene2, SetupScalesBothObjectsOnce)
{
    resetMeshCatalogue();
    const Vertex3 torus = Mesh01.object->vertices[1];
    const Vertex3 knot = Mesh02.object->vertices[5];
    SceneHarness h;
    h.setup(kScene2);
    // Products in double precision, truncated toward zero.
    EXPECT_EQ(Mesh01.object->vertices[1].y, std::int32_t(double(torus.y) * double(0.7f)));
    EXPECT_EQ(Mesh01.object->vertices[1].z, std::int32_t(double(torus.z) * double(0.7f)));
    EXPECT_EQ(Mesh02.object->vertices[5].x, std::int32_t(double(knot.x) * double(0.7f)));
}

TEST(Scene3, RingsShareTheWanderingCentre)
{
    struct Case {
        float t;
        std::int32_t x, y, z;
    };
    const Case cases[] = {{0.0f, 0, 0, -100}, {0.2f, 19, 29, -74}, {1.0f, 84, 99, -3}, {3.0f, 14, -97, -168}};
    for (const Case &c : cases) {
        Prepared p(kScene3, c.t);
        for (const MeshSet *ring : {&Mesh03, &Mesh04, &Mesh05, &Mesh06}) {
            const WholeUnit *position = ring->object->position;
            EXPECT_EQ(position[0], c.x) << c.t;
            EXPECT_EQ(position[1], c.y) << c.t;
            EXPECT_EQ(position[2], c.z) << c.t;
        }
    }
}

TEST(Scene3, InnerRingsTurnFaster)
{
    // After the setup's quarter turn, each ring turns by 120 dt times its own speed in all three
    // planes: replaying those turns on fresh meshes gives the same vertices and normals.
    const float dt = 0.05f;
    Prepared p(kScene3, 5.0f);
    p.harness.frame(kScene3, 5.05f, dt);
    std::vector<MeshState> turned;
    for (const MeshSet *ring : {&Mesh03, &Mesh04, &Mesh05, &Mesh06})
        turned.push_back(stateOf(*ring));

    resetMeshCatalogue();
    struct Ring {
        const MeshSet *mesh;
        double speed;
    };
    const Ring rings[] = {{&Mesh03, 0.5}, {&Mesh04, 1.0}, {&Mesh05, 1.5}, {&Mesh06, 2.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const MeshSet &ring = *rings[i].mesh;
        rotateObject(*ring.object, *ring.vertexNormals, *ring.faceNormals, 0.0f, 0.0f, 157.0f);
        const float angle = float(120.0 * double(dt) * rings[i].speed);
        rotateObject(*ring.object, *ring.vertexNormals, *ring.faceNormals, angle, angle, angle);
        MeshState expected = stateOf(ring);
        std::copy_n(turned[i].values.begin(), 3, expected.values.begin()); // positions aside
        EXPECT_TRUE(expected == turned[i]) << "ring " << i;
    }
}

TEST(Scenes3And4, BackBufferKeepsTheLastFrameOnlyWhenTheEndMarkerCame)
{
    struct Case {
        const Scene *scene;
        int background;
        bool endMarker; // a key press alone leaves the flag clear
    };
    const Case cases[] = {{&kScene3, 13, false}, {&kScene3, 13, true}, {&kScene4, 17, false}, {&kScene4, 17, true}};
    for (const Case &c : cases) {
        Prepared p(*c.scene, 1.0f);
        SceneHarness &h = p.harness;
        h.markers.sceneEnd.store(c.endMarker ? 1 : 0);
        const auto frame = h.frame(*c.scene, 1.1f, 0.1f);
        const auto kept = pixelsOf(h.backBuffer());
        EXPECT_TRUE(kept == (c.endMarker ? frame : pixelsOf(h.image(c.background))))
            << c.scene->name << " end marker " << c.endMarker;
        EXPECT_EQ(h.markers.sceneEnd.load(), c.endMarker ? 1 : 0) << "the scene only reads the flag";
    }
}

TEST(Scenes2And5, BackgroundIsCopiedEveryFrame)
{
    struct Case {
        const Scene *scene;
        int background;
    };
    for (const Case &c : {Case{&kScene2, 4}, Case{&kScene5, 18}}) {
        Prepared p(*c.scene, 1.0f);
        p.harness.markers.sceneEnd.store(1);
        p.harness.frame(*c.scene, 1.1f, 0.1f);
        EXPECT_TRUE(pixelsOf(p.harness.backBuffer()) == pixelsOf(p.harness.image(c.background))) << c.scene->name;
    }
}

TEST(Scene4, LayersSitWhereTheSwayPutsThemAndTheFrontOneVanishesPastTheNearLimit)
{
    // The layers lie at 200 k - 300 sin(t/3) - 500; the frame's nearest depth entry comes from
    // the nearest layer drawn, within the frame's reach of 44 units and a rounding (8 x depth stored).
    struct Case {
        float t;
        int nearestLayerZ;
    };
    const Case cases[] = {
        {0.0f, -100},      // front layer at -100
        {4.712389f, -400}, // sin(t/3) = 1: front layer at -400
        {14.137167f, 0},   // sin(t/3) = -1: front layer at 200 is gone, the middle one at 0 shows
    };
    for (const Case &c : cases) {
        Prepared p(kScene4, c.t);
        const std::int16_t *depth = p.harness.context().depth;
        const int nearest = *std::max_element(depth, depth + kScreenPixels) / 8;
        EXPECT_LE(nearest, c.nearestLayerZ + 46) << c.t;
        EXPECT_GE(nearest, c.nearestLayerZ - 46) << c.t;
        EXPECT_LT(nearest, kNearLimitFaces) << c.t;
    }
}

// ---- Scene 5's panel queue --------------------------------------------------------------------

const MeshSet *const kQueue[] = {&Mesh09, &Mesh10, &Mesh11, &Mesh12, &Mesh13,
                                 &Mesh18, &Mesh14, &Mesh15, &Mesh16, &Mesh17};

void setupScene5(SceneHarness &h)
{
    h.timer().stop();
    h.timer().set(10.0);
    h.setup(kScene5);
}

TEST(Scene5, PanelsMoveByWholeUnitsAndOnlyTheFirstIsInView)
{
    struct Case {
        float dt;
        std::int32_t step;
    };
    // 500 dt truncated: at 60 frames a second 8 units; under 2 ms the panels stand still.
    const Case cases[] = {{0.0f, 0}, {0.0019f, 0}, {0.002f, 1}, {1.0f / 60.0f, 8}, {0.25f, 125}, {1.0f, 500}};
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness h;
        setupScene5(h);
        const MeshState first = stateOf(Mesh09);
        const MeshState second = stateOf(Mesh10);
        h.frame(kScene5, 10.0f + c.dt, c.dt);
        for (int k = 0; k < 10; ++k) {
            const WholeUnit *position = kQueue[k]->object->position;
            EXPECT_EQ(position[0], 0);
            EXPECT_EQ(position[1], 0);
            EXPECT_EQ(position[2], -2000 * (k + 1) + c.step) << "panel " << k << " dt " << c.dt;
        }
        // The first panel, waiting at -2000, is in view once it has moved at all: it turns.
        MeshState firstNow = stateOf(Mesh09), secondNow = stateOf(Mesh10);
        std::copy_n(first.values.begin(), 3, firstNow.values.begin());
        std::copy_n(second.values.begin(), 3, secondNow.values.begin());
        EXPECT_EQ(firstNow == first, c.step == 0) << c.dt;
        EXPECT_TRUE(secondNow == second) << c.dt;
    }
}

TEST(Scene5, PanelIsDrawnOnlyStrictlyBetweenFarAndNearLimits)
{
    struct Case {
        std::int32_t z;
        bool drawn;
    };
    const Case cases[] = {{-2000, false}, {-1999, true}, {0, true}, {129, true}, {130, false}, {-20000, false}};
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness h;
        setupScene5(h);
        placeObject(*Mesh11.object, 0.0f, 0.0f, float(c.z));
        const MeshState before = stateOf(Mesh11);
        // 500 x 1 ms truncates to no move; a panel in view still turns by 0.14 hundredths.
        h.frame(kScene5, 10.001f, 0.001f);
        EXPECT_EQ(Mesh11.object->position[2], c.z);
        EXPECT_EQ(!(stateOf(Mesh11) == before), c.drawn) << c.z;
        if (c.z == 0) {
            // Full size in front of the body: its front face, at depth 0, is the nearest thing.
            const std::int16_t *depth = h.context().depth;
            const int nearest = *std::max_element(depth, depth + kScreenPixels) / 8;
            EXPECT_GE(nearest, -1);
            EXPECT_LE(nearest, 1);
        }
    }
}

TEST(Scene5, BodyRunsOnTimeSinceTheSetup)
{
    // t0 = 10: the body starts at (0, 0, -400) and follows sin(tau/2), sin(1.4 tau), sin(tau/3).
    struct Case {
        float t;
        std::int32_t x, y, z;
    };
    const Case cases[] = {{10.0f, 0, 0, -400}, {11.0f, 143, 236, -383}, {13.141593f, 300, -228, -356}};
    for (const Case &c : cases) {
        resetMeshCatalogue();
        SceneHarness h;
        setupScene5(h);
        h.frame(kScene5, c.t, 0.0f);
        const WholeUnit *position = Mesh08.object->position;
        EXPECT_EQ(position[0], c.x) << c.t;
        EXPECT_EQ(position[1], c.y) << c.t;
        EXPECT_EQ(position[2], c.z) << c.t;
    }
}

} // namespace
