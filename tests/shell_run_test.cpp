// Whole offline runs of the demo with fixture data: start-up, the sequence of scenes and
// transitions, markers, keys, the scene clock and failed work-buffer allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "platform/offline/offline.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "shell/workbuffers.h"

namespace {

// Runs the demo offline; `strikes` maps a present index to the instrument struck right after it.
struct RunResult {
    int exitCode = -100;
    std::int64_t presents = 0;
    std::vector<std::string> events;
    std::vector<SceneClock> clocks;
    std::vector<int> allocations;
    int releases = 0;
};

RunResult runOffline(std::map<std::int64_t, int> strikes, std::int64_t keyAfterPresents = -1)
{
    RunResult run;
    offline::Session *active = nullptr;
    offline::Options options;
    options.keyAfterPresents = keyAfterPresents;
    options.onPresent = [&](const std::uint32_t *, int, int, std::int64_t index, double) {
        auto it = strikes.find(index);
        if (it != strikes.end())
            active->strike(it->second);
    };
    DemoSettings settings;
    settings.watch.onClock = [&](const SceneClock &clock) { run.clocks.push_back(clock); };
    WorkBufferHooks &hooks = settings.watch.workBuffers;
    hooks.allocate = [&](int, std::size_t entries) {
        run.allocations.push_back(int(entries));
        return new std::int16_t[entries];
    };
    hooks.release = [&](std::int16_t *buffer) {
        ++run.releases;
        delete[] buffer;
    };
    {
        offline::Session session(options);
        active = &session;
        run.exitCode = runDemo(settings);
        run.presents = session.presents();
        run.events = session.events();
    }
    return run;
}

std::int64_t countEvents(const std::vector<std::string> &events, const std::string &name)
{
    return std::count(events.begin(), events.end(), name);
}

// Scene frames and transitions with markers at chosen presents. Present 0 is the loading
// screen; the table below lists where each scene's last frame falls.
TEST(Sequence, ScenesEndOnTheFrameAfterTheirMarkerAndTransitionsKeepTheirLength)
{
    DataFolder folder;
    const std::map<std::int64_t, int> strikes = {
        {5, 1},   // scene 1: presents 1..5
        {9, 1},   // scene 2: 6..9, then blur and darken 10..19
        {12, 1},  // during the transition: discarded
        {22, 1},  // scene 3: 20..22, then zoom 23..32
        {30, 1},  // during the zoom before scene 4: cleared before its setup
        {34, 1},  // scene 4: 33..34, then zoom 35..44
        {47, 1},  // scene 5: 45..47, then blur and darken 48..57
        {60, 1},  // scene 6: 58..60, then blur and darken 61..70
        {72, 1},  // scene 7: 71..72, then zoom 73..82
        {84, 1},  // scene 8: 83..84, no transition
        {86, 1},  // scene 9: 85..86, then the fade-out 87..116
        {100, 1}, // during the fade-out: no effect
    };
    const RunResult run = runOffline(strikes);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.presents, 117);
    // Clock readings: one per scene frame.
    EXPECT_EQ(run.clocks.size(), std::size_t(5 + 4 + 3 + 2 + 3 + 3 + 2 + 2 + 2));
    // The depth buffer and the two water fields, each of 76 800 entries, all released.
    EXPECT_EQ(run.allocations, (std::vector<int>{76800, 76800, 76800}));
    EXPECT_EQ(run.releases, 3);
    EXPECT_EQ(countEvents(run.events, "BASSMOD_Free"), 1);
}

TEST(Sequence, KeyWaitingWhenSceneOneBeginsDrawsNothingButStillAllocates)
{
    DataFolder folder;
    const RunResult run = runOffline({}, 1); // the key latches right after the loading screen
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.presents, 1);
    EXPECT_TRUE(run.clocks.empty());
    EXPECT_EQ(run.allocations.size(), 3u);
    EXPECT_EQ(run.releases, 3);
}

TEST(Sequence, KeyDuringSceneFiveEndsEverything)
{
    DataFolder folder;
    const std::map<std::int64_t, int> strikes = {{5, 1}, {9, 1}, {22, 1}, {34, 1}, {60, 1}};
    // Scene 5 draws presents 45 and 46; the key latches after 46.
    const RunResult run = runOffline(strikes, 47);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.presents, 47);
    EXPECT_EQ(run.allocations.size(), 3u);
    EXPECT_EQ(run.releases, 3);
}

TEST(Sequence, SceneClockCarriesAcrossTransitionsAndSetups)
{
    DataFolder folder;
    const RunResult run = runOffline({{3, 1}, {6, 1}}, 20);
    ASSERT_GE(run.clocks.size(), 7u);
    // Scene 1's first dt equals its first t.
    EXPECT_EQ(run.clocks[0].dt, run.clocks[0].t);
    EXPECT_GT(run.clocks[0].t, 0.0f);
    // Scene 2 (frames 4..6) has no transition before it; scene 3's first frame (the 7th reading)
    // comes after ten transition frames, so its dt spans them.
    const float period = 1.0f / 60.0f;
    EXPECT_NEAR(run.clocks[1].dt, period, 1e-4f);
    EXPECT_NEAR(run.clocks[6].dt, 11 * period, 2 * period);
    EXPECT_GT(run.clocks[6].dt, 10 * period);
    for (std::size_t i = 1; i < run.clocks.size(); ++i)
        EXPECT_GE(run.clocks[i].t, run.clocks[i - 1].t);
}

// A work buffer that cannot be allocated ends the program at once with -1: nothing is
// destroyed and the music library is not freed (the process simply ends).
TEST(SequenceDeathTest, FailedWorkBufferAllocationExitsWithMinusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int failing = 0; failing < 3; ++failing) {
        EXPECT_EXIT(
            {
                DataFolder folder;
                WorkBufferHooks hooks;
                hooks.allocate = [failing](int index, std::size_t entries) -> std::int16_t * {
                    if (index == failing)
                        return nullptr;
                    return new std::int16_t[entries];
                };
                DemoSettings settings;
                settings.watch.workBuffers = hooks;
                offline::Options options;
                offline::Session *active = nullptr;
                options.onPresent = [&](const std::uint32_t *, int, int, std::int64_t index, double) {
                    if (index >= 2) // every scene ends after its first frame
                        active->strike(1);
                };
                offline::Session session(options);
                active = &session;
                runDemo(settings);
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), "")
            << "allocation " << failing;
    }
}

} // namespace
