// The sequencer frame by frame, offline, on synthetic images: which transition follows which
// scene, each transition frame against its filters applied to the picture before it, the end
// marker before scene 1 and during each scene's setup, the scene clock's arithmetic, and two
// runs in one process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/image_table.h"
#include "fx/fx.h"
#include "platform/offline/offline.h"
#include "platform/ptc/ptc.h"
#include "scene_harness.h"
#include "shell/sequencer.h"

namespace {

struct Presented {
    int scene;       // the step of the sequence when it was presented
    bool sceneFrame; // a scene frame (it took a clock reading), or a transition frame
    std::vector<Pixel32> pixels;
};

struct RunPlan {
    int sceneFrames = 2; // each scene ends on its marker after this many frames
    bool endMarkerBeforeScene1 = false;
    int endMarkerDuringSetupOf = 0; // a marker comes during this scene's setup
    std::int64_t keyAfterPresents = -1;
};

// Runs the sequence alone, as start-up hands it over: a console, a black back buffer, the 28
// images as makeTestImage draws them, the blank surface and a timer, all offline.
std::vector<Presented> runSequenceOffline(const RunPlan &plan)
{
    std::vector<Presented> presented;
    MarkerFlags markers;
    if (plan.endMarkerBeforeScene1)
        markers.sceneEnd.store(1);

    bool clockRead = false;
    std::map<int, int> framesOfScene;
    std::atomic<int> scene{0};
    SequenceWatch watch;
    watch.sceneNumber = &scene;
    watch.onClock = [&](const SceneClock &) { clockRead = true; };
    watch.beforeSetup = [&](int number) {
        if (number == plan.endMarkerDuringSetupOf)
            markers.sceneEnd.store(1);
    };
    offline::Options options;
    options.recordEvents = false;
    options.keyAfterPresents = plan.keyAfterPresents;
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t, double) {
        Presented p{scene.load(), clockRead, std::vector<Pixel32>(pixels, pixels + width * height)};
        clockRead = false;
        // The marker sounds while the frame is shown: the scene ends before its next frame.
        if (p.sceneFrame && ++framesOfScene[p.scene] == plan.sceneFrames)
            markers.sceneEnd.store(1);
        presented.push_back(std::move(p));
    };

    {
        offline::Session session(options);
        ptc::Console console;
        console.option("default width 320");
        console.option("default height 240");
        ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
        console.open("Tarvinox", format, 0);

        ptc::Surface backBuffer(kScreenWidth, kScreenHeight, format);
        auto *screen = static_cast<Pixel32 *>(backBuffer.lock());
        std::fill_n(screen, kScreenPixels, 0u);
        backBuffer.unlock();

        SequencerResources resources{};
        std::vector<std::unique_ptr<ptc::Surface>> surfaces;
        ptc::Palette palette;
        for (int slot = 0; slot <= kImageCount; ++slot) {
            const ImageInfo &info = kImageTable[std::size_t(slot)];
            auto &surface = surfaces.emplace_back(std::make_unique<ptc::Surface>(info.width, info.height, format));
            if (slot != kBlankSurface) {
                const std::vector<Pixel32> pixels = makeTestImage(slot, info.width, info.height);
                surface->load(pixels.data(), info.width, info.height, info.width * 4, format, palette);
            }
            resources.images[std::size_t(slot)] = surface.get();
        }
        ptc::Timer timer;
        timer.start();
        timer.set(0.0);

        resources.console = &console;
        resources.backBuffer = &backBuffer;
        resources.timer = &timer;
        resources.markers = &markers;
        resources.watch = &watch;
        runSequence(resources);
    }
    return presented;
}

// A run of consecutive presents of one step of the sequence and one kind.
struct Stretch {
    int scene;
    bool sceneFrames;
    std::size_t first, count; // indices into the presents
};

std::vector<Stretch> stretchesOf(const std::vector<Presented> &presented)
{
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < presented.size(); ++i) {
        const Presented &p = presented[i];
        if (stretches.empty() || stretches.back().scene != p.scene || stretches.back().sceneFrames != p.sceneFrame)
            stretches.push_back({p.scene, p.sceneFrame, i, 0});
        stretches.back().count++;
    }
    return stretches;
}

using Filters = std::function<void(Pixel32 *)>;

void blurAndDarken(Pixel32 *screen)
{
    boxBlur(screen);
    scaleBrightness(screen, 0.9f);
}
void zoom(Pixel32 *screen) { zoomBlur(screen, 0, 0, 0.95f); }
void fadeOut(Pixel32 *screen) { scaleBrightness(screen, 0.95f); }

std::vector<Pixel32> testImage(ImageSlot slot) { return makeTestImage(slot, kScreenWidth, kScreenHeight); }

TEST(SequenceFrames, EachSceneIsFollowedByItsTransitionAndEveryTransitionFrameFiltersThePictureBefore)
{
    const std::vector<Presented> presented = runSequenceOffline({});

    // What follows each scene, and what the back buffer holds when it starts: scenes 2, 5, 7
    // and 9 have copied their background after their last frame; scenes 3 and 4 skip that
    // copy once the end marker has come, and scene 6 never copies one, so their last frame
    // stays.
    struct Expected {
        int scene;
        int frames; // 0: no transition follows
        Filters filters;
        int background; // 0: the scene's last frame
    };
    const Expected expected[] = {
        {1, 0, nullptr, 0},
        {2, 10, blurAndDarken, kScene2Background},
        {3, 10, zoom, 0},
        {4, 10, zoom, 0},
        {5, 10, blurAndDarken, kSpaceBackground},
        {6, 10, blurAndDarken, 0},
        {7, 10, zoom, kScene7Background},
        {8, 0, nullptr, 0},
        {9, 30, fadeOut, kSpaceBackground},
    };

    const std::vector<Stretch> stretches = stretchesOf(presented);
    std::size_t at = 0;
    for (const Expected &e : expected) {
        const std::string label = "scene " + std::to_string(e.scene);
        ASSERT_LT(at, stretches.size()) << label;
        const Stretch &scene = stretches[at++];
        EXPECT_EQ(scene.scene, e.scene) << label;
        EXPECT_TRUE(scene.sceneFrames) << label;
        EXPECT_EQ(scene.count, 2u) << label;
        if (e.frames == 0)
            continue;

        ASSERT_LT(at, stretches.size()) << label;
        const Stretch &transition = stretches[at++];
        EXPECT_EQ(transition.scene, e.scene) << label;
        ASSERT_FALSE(transition.sceneFrames) << label;
        EXPECT_EQ(transition.count, std::size_t(e.frames)) << label;

        std::vector<Pixel32> picture =
            e.background != 0 ? testImage(ImageSlot(e.background)) : presented[scene.first + scene.count - 1].pixels;
        for (std::size_t k = 0; k < transition.count; ++k) {
            e.filters(picture.data());
            ASSERT_TRUE(presented[transition.first + k].pixels == picture) << label << ", transition frame " << k;
        }
    }
    EXPECT_EQ(at, stretches.size()) << "nothing is presented after the fade-out";
}

TEST(SequenceFrames, AnEndMarkerBeforeSceneOnesFirstFrameEndsSceneOneAtOnce)
{
    RunPlan plan;
    plan.endMarkerBeforeScene1 = true;
    plan.sceneFrames = 100;
    plan.keyAfterPresents = 3;
    const std::vector<Presented> presented = runSequenceOffline(plan);
    ASSERT_EQ(presented.size(), 3u);
    for (const Presented &p : presented) {
        EXPECT_EQ(p.scene, 2);
        EXPECT_TRUE(p.sceneFrame);
    }
}

// The three end-flag policies. Every scene but the first starts with the flag still set by the
// marker that ended the scene before (the transitions leave it as it is), and each plays its two
// frames: the flag was cleared before or after its setup. A marker during the setup tells the
// policies apart: forgotten where the flag is cleared after the setup, and where it is cleared
// before the setup or never, the scene ends before its first frame and what follows it runs.
TEST(SequenceFrames, AnEndMarkerDuringASetupEndsOnlyTheScenesThatDoNotClearTheFlagAfterIt)
{
    struct Case {
        int scene;
        const char *policy;
        int frames;
    };
    const Case cases[] = {
        {1, "never cleared", 0},        {2, "cleared after setup", 2}, {3, "cleared after setup", 2},
        {4, "cleared before setup", 0}, {5, "cleared after setup", 2}, {6, "cleared after setup", 2},
        {7, "cleared after setup", 2},  {8, "cleared after setup", 2}, {9, "cleared after setup", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + ", " + c.policy);
        RunPlan plan;
        plan.endMarkerDuringSetupOf = c.scene;
        std::map<int, int> sceneFrames, transitionFrames;
        for (const Presented &p : runSequenceOffline(plan))
            ++(p.sceneFrame ? sceneFrames : transitionFrames)[p.scene];
        for (int scene = 1; scene <= 9; ++scene)
            EXPECT_EQ(sceneFrames[scene], scene == c.scene ? c.frames : 2) << "frames of scene " << scene;
        const std::map<int, int> transitions{{2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {9, 30}};
        EXPECT_EQ(transitionFrames, transitions);
    }
}

TEST(SequenceFrames, TwoRunsInOneProcessPresentTheSameFrames)
{
    // Scenes turn, scale and place the shared meshes in place; each run starts afresh.
    const std::vector<Presented> first = runSequenceOffline({});
    const std::vector<Presented> second = runSequenceOffline({});
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(first[i].pixels == second[i].pixels) << "present " << i << ", scene " << first[i].scene;
}

TEST(SceneClock, TIsTheRoundedReadingAndDtComesFromTheUnroundedOne)
{
    SceneClockReader reader;
    // The first reading: the previous t is 0, so dt equals t.
    const SceneClock first = reader.next(0.1);
    EXPECT_EQ(first.t, 0.1f);
    EXPECT_EQ(first.dt, 0.1f);

    struct Case {
        double reading;
    };
    // Readings that are not floats: t rounds, dt is the reading minus the previous t, rounded
    // once. At 10 s a float step is almost 1e-6 s, far coarser than dt's own precision.
    const Case cases[] = {{9.98}, {10.0000003}, {10.0166669}, {10.0333336}, {250.016666667}};
    float previousT = first.t;
    for (const Case &c : cases) {
        const SceneClock clock = reader.next(c.reading);
        EXPECT_EQ(clock.t, float(c.reading)) << c.reading;
        EXPECT_EQ(clock.dt, float(c.reading - double(previousT))) << c.reading;
        previousT = clock.t;
    }
    // The rounded t would give another dt at these readings.
    SceneClockReader check;
    check.next(9.98);
    const SceneClock clock = check.next(10.0000003);
    EXPECT_NE(clock.dt, float(double(clock.t) - double(9.98f)));
}

} // namespace
