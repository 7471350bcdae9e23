// Long offline runs with the real data: scene 1 alone for a long time (no markers, as without
// music), and every scene held for a multiple of its length by scripted markers. Memory stays
// flat (the peak and the current resident size at the start and at the end of each stretch;
// the peak alone may be set by the loading), nothing crashes; the figures, frames per second
// included, are printed.
//
// The default lengths suit CI. The full runs, by hand, from the build folder:
//   TARVINOX_LONG_RUN_SECONDS=3600 TARVINOX_LONG_RUN_SCALE=10 tests/reliability_longrun_tests --gtest_filter='LongRun.*'
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/offline/offline.h"
#include "reliability_folder.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Growth of the resident size (peak or current) allowed within one stretch of the run.
constexpr long kFlatKiB = 1024;

double setting(const char *name, double fallback)
{
    const char *text = std::getenv(name);
    return text ? std::atof(text) : fallback;
}

// A field of /proc/self/status in KiB ("VmHWM": the peak resident size so far).
long statusKiB(const std::string &field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Frames per second and the resident size over one stretch of frames: at its start (over the
// `window` frames after the first `skip`) and at its end (over its last `window` frames).
struct Stretch {
    std::int64_t frames = 0;
    std::int64_t skip = 0;
    std::int64_t window = 0;
    Clock::time_point begun, warm, lateBegun, ended;
    long peakAtStart = -1, peakAtEnd = -1;
    long residentAtStart = -1, residentAtEnd = -1;

    void frame(std::int64_t n) // n counts the stretch's frames from 1
    {
        const Clock::time_point now = Clock::now();
        if (n == 1 + skip)
            begun = now;
        if (n == 1 + skip + window) {
            warm = now;
            peakAtStart = statusKiB("VmHWM");
            residentAtStart = statusKiB("VmRSS");
        }
        if (n == frames - window)
            lateBegun = now;
        if (n == frames) {
            ended = now;
            peakAtEnd = statusKiB("VmHWM");
            residentAtEnd = statusKiB("VmRSS");
        }
    }
    static double fps(std::int64_t frames, Clock::time_point from, Clock::time_point to)
    {
        return double(frames) / std::chrono::duration<double>(to - from).count();
    }
    void print(const std::string &name) const
    {
        std::printf("%-8s %7lld frames  peak %6ld -> %6ld KiB  resident %6ld -> %6ld KiB  %7.1f -> %7.1f fps\n",
                    name.c_str(), static_cast<long long>(frames), peakAtStart, peakAtEnd, residentAtStart,
                    residentAtEnd, fps(window, begun, warm), fps(window, lateBegun, ended));
        std::fflush(stdout);
    }
};

// Scene 1 alone: without a module no marker ever comes; a key ends the run.
TEST(LongRun, SceneOneAloneKeepsItsMemory)
{
    const double seconds = setting("TARVINOX_LONG_RUN_SECONDS", 300);
    RealDataFolder folder(false);
    Stretch stretch;
    stretch.frames = std::int64_t(seconds * 60);
    // Scene 1's motion repeats every 8 pi seconds: compare whole cycles, the first one taken
    // after the background has changed at 18 s.
    stretch.skip = 18 * 60;
    stretch.window = std::int64_t(8 * 3.14159265358979 * 60);
    ASSERT_GE(stretch.frames, stretch.skip + 3 * stretch.window) << "too short a run to compare";
    std::int64_t sceneFrames = 0;
    std::atomic<int> scene{0};
    DemoSettings settings;
    settings.watch.sceneNumber = &scene;
    settings.watch.onClock = [&](const SceneClock &) { stretch.frame(++sceneFrames); };
    offline::Options options;
    options.recordEvents = false;
    options.keyAfterPresents = 1 + stretch.frames; // the loading screen, then scene 1
    int exitCode = -100;
    {
        offline::Session session(options);
        exitCode = runDemo(settings);
    }
    stretch.print("scene 1");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(sceneFrames, stretch.frames);
    EXPECT_EQ(scene.load(), 10);
    EXPECT_LE(stretch.peakAtEnd - stretch.peakAtStart, kFlatKiB);
    EXPECT_LE(stretch.residentAtEnd - stretch.residentAtStart, kFlatKiB);
}

// Each scene held for `scale` times its length in the soundtrack, its end marker struck from
// the scene's own frames, beats struck twice a second in the scenes that show them.
TEST(LongRun, EveryScenePlayedLongKeepsItsMemory)
{
    const double scale = setting("TARVINOX_LONG_RUN_SCALE", 0.5);
    const double lengths[10] = {0, 30.72, 23.04, 23.04, 23.04, 46.08, 38.4, 23.04, 23.04, 23.04};
    RealDataFolder folder(true);
    std::vector<Stretch> stretches(10);
    for (int scene = 1; scene <= 9; ++scene) {
        stretches[std::size_t(scene)].frames = std::max<std::int64_t>(8, std::int64_t(lengths[scene] * scale * 60));
        stretches[std::size_t(scene)].window = std::min<std::int64_t>(300, stretches[std::size_t(scene)].frames / 4);
    }

    offline::Session *active = nullptr;
    int scene = 0;
    std::int64_t frames = 0;
    std::vector<int> order;
    std::atomic<int> playingScene{0};
    DemoSettings settings;
    settings.watch.sceneNumber = &playingScene;
    settings.watch.onClock = [&](const SceneClock &) {
        const int now = playingScene.load();
        if (now != scene) {
            scene = now;
            frames = 0;
            order.push_back(now);
        }
        if (scene < 1 || scene > 9)
            return;
        Stretch &stretch = stretches[std::size_t(scene)];
        stretch.frame(++frames);
        if (frames == stretch.frames)
            active->strike(1);
        else if (scene <= 4 && frames % 30 == 0)
            active->strike(36);
    };
    offline::Options options;
    options.recordEvents = false;
    options.scriptedMarkers = true; // no marker from the module: only the ones struck here
    int exitCode = -100;
    {
        offline::Session session(options);
        active = &session;
        exitCode = runDemo(settings);
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int s = 1; s <= 9; ++s) {
        const Stretch &stretch = stretches[std::size_t(s)];
        stretch.print("scene " + std::to_string(s));
        EXPECT_LE(stretch.peakAtEnd - stretch.peakAtStart, kFlatKiB) << "scene " << s;
        EXPECT_LE(stretch.residentAtEnd - stretch.residentAtStart, kFlatKiB) << "scene " << s;
    }
}

} // namespace
