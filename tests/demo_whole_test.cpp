// The whole demo offline, from start-up to exit, with the real data files and the real module:
// the nine scenes in order, each ending at its marker, the transitions of their lengths.
// Frames at a few moments of every scene are written to <build>/screenshots/ for looking.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "platform/offline/offline.h"
#include "scene_harness.h"
#include "scenes/sequence.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

#ifndef TARVINOX_BUILD_DIR
#error "TARVINOX_BUILD_DIR must name the build folder that holds data/"
#endif

namespace {

namespace fs = std::filesystem;

// One present: a scene frame (it took a clock reading) or a transition frame.
struct Present {
    int scene; // the sequence step when presented
    bool sceneFrame;
    float t; // the frame's clock reading, for scene frames
};

// Where the soundtrack strikes its end marker: the end of each scene, in seconds of music.
constexpr double kSceneEnds[kSceneCount] = {30.72, 53.76, 76.80, 99.84, 145.92, 184.32, 207.36, 230.40, 253.44};

TEST(WholeDemo, PlaysTheNineScenesInOrderWithTheirTransitions)
{
    const fs::path previous = fs::current_path();
    fs::current_path(TARVINOX_BUILD_DIR);

    const fs::path shots = fs::path(TARVINOX_BUILD_DIR) / "screenshots";
    fs::create_directories(shots);

    std::vector<Present> presents;
    bool clockRead = false;
    SceneClock lastClock{0.0f, 0.0f};
    std::atomic<int> scene{0};
    DemoSettings settings;
    settings.watch.sceneNumber = &scene;
    settings.watch.onClock = [&](const SceneClock &clock) {
        clockRead = true;
        lastClock = clock;
    };

    // A frame at 2, 8 and 16 seconds into each scene, as its first frame after those moments.
    std::vector<double> sceneStart(kSceneCount + 2, -1.0);
    std::vector<int> shotsTaken(kSceneCount + 2, 0);
    const double moments[3] = {2.0, 8.0, 16.0};

    offline::Options options;
    options.recordEvents = false;
    // The demo ends by itself after about 15 200 presents. Without its markers (a soundtrack
    // that did not load) no scene would ever end: a key this far on ends such a run.
    constexpr std::int64_t kPresentsBound = 20000;
    options.keyAfterPresents = kPresentsBound;
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t index, double) {
        Present p{scene.load(), clockRead, lastClock.t};
        clockRead = false;
        if (index == 0)
            p.scene = 0; // the loading screen
        presents.push_back(p);
        if (!p.sceneFrame || p.scene < 1 || p.scene > kSceneCount)
            return;
        if (sceneStart[std::size_t(p.scene)] < 0)
            sceneStart[std::size_t(p.scene)] = p.t;
        int &taken = shotsTaken[std::size_t(p.scene)];
        if (taken < 3 && p.t - sceneStart[std::size_t(p.scene)] >= moments[taken]) {
            std::vector<Pixel32> frame(pixels, pixels + width * height);
            const std::string name =
                "scene" + std::to_string(p.scene) + "_" + std::to_string(int(moments[taken])) + "s";
            writePpm(frame, width, height, (shots / (name + ".ppm")).string());
            ++taken;
        }
    };

    int exitCode = -100;
    {
        offline::Session session(options);
        exitCode = runDemo(settings);
    }
    fs::current_path(previous);
    ASSERT_EQ(exitCode, 0);
    ASSERT_LT(presents.size(), std::size_t(kPresentsBound)) << "the demo did not end by itself";

    // Collapse the presents into runs: (scene number, scene frames or transition, length).
    struct Stretch {
        int scene;
        bool sceneFrames;
        int length;
        float firstT, lastT;
    };
    std::vector<Stretch> stretches;
    for (std::size_t i = 1; i < presents.size(); ++i) {
        const Present &p = presents[i];
        if (stretches.empty() || stretches.back().scene != p.scene || stretches.back().sceneFrames != p.sceneFrame)
            stretches.push_back({p.scene, p.sceneFrame, 0, p.t, p.t});
        stretches.back().length++;
        stretches.back().lastT = p.t;
    }

    // Scenes 1..9 in order, with the transitions of the sequence between them.
    struct Expected {
        int scene;
        bool sceneFrames;
        int length; // transitions only
    };
    std::vector<Expected> expected;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        expected.push_back({scene, true, 0});
        if (const int frames = transitionFrames(kSequence[std::size_t(scene - 1)].after))
            expected.push_back({scene, false, frames});
    }
    ASSERT_EQ(stretches.size(), expected.size());
    const double period = 1.0 / 60.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Stretch &s = stretches[i];
        EXPECT_EQ(s.scene, expected[i].scene) << "stretch " << i;
        EXPECT_EQ(s.sceneFrames, expected[i].sceneFrames) << "stretch " << i;
        if (!expected[i].sceneFrames) {
            EXPECT_EQ(s.length, expected[i].length) << "transition after scene " << s.scene;
        } else {
            // Each scene runs until its end marker sounds and stops on the next frame.
            const double end = kSceneEnds[s.scene - 1];
            EXPECT_LE(s.lastT, end + period) << "scene " << s.scene;
            EXPECT_GE(s.lastT, end - 2 * period) << "scene " << s.scene;
        }
    }

    // Turn the frames into PNGs for looking, where ImageMagick is at hand.
    for (const auto &entry : fs::directory_iterator(shots)) {
        if (entry.path().extension() != ".ppm")
            continue;
        const fs::path png = fs::path(entry.path()).replace_extension(".png");
        const std::string command = "convert '" + entry.path().string() + "' '" + png.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) == 0)
            fs::remove(entry.path());
    }
    for (int scene = 1; scene <= kSceneCount; ++scene)
        EXPECT_GE(shotsTaken[std::size_t(scene)], 2) << "scene " << scene;
}

} // namespace
