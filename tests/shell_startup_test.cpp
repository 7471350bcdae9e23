// Start-up and shutdown, offline: the order of creation and calls, the seven-second hold,
// the music library's fallback, and a missing image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/image_table.h"
#include "demo_fixture.h"
#include "platform/offline/offline.h"
#include "shell/demo.h"

namespace {

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The calls that make up start-up and shutdown: object lifetimes, the console, the timer's
// settings and the music library. Locks, clock reads and the loader's own formats are left out.
std::vector<std::string> lifecycle(const std::vector<std::string> &events)
{
    std::vector<std::string> kept;
    for (const std::string &e : events) {
        if (startsWith(e, "console.") && e != "console.key")
            kept.push_back(e);
        else if (e == "format.create 32" || e == "format.destroy 32")
            kept.push_back(e);
        else if (startsWith(e, "surface.create") || startsWith(e, "surface.destroy") || e == "surface.copy console")
            kept.push_back(e);
        else if (startsWith(e, "timer.") && e != "timer.time")
            kept.push_back(e);
        else if (startsWith(e, "BASSMOD_") || startsWith(e, "error."))
            kept.push_back(e);
    }
    return kept;
}

std::string sizeOf(int slot)
{
    const ImageInfo s = kImageTable[std::size_t(slot)];
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// From the console's creation to the timer's first setting: image 1 shown before the timer.
std::vector<std::string> openingCalls()
{
    return {
        "console.create",
        "console.option default width 320",
        "console.option default height 240",
        "console.option default output",
        "format.create 32",
        "console.open Tarvinox",
        "surface.create 320x240", // back buffer
        "surface.create 320x240", // image 1
        "surface.copy console",
        "console.update",
        "timer.create",
        "timer.start",
        "timer.set 0",
    };
}

struct Outcome {
    int exitCode;
    std::vector<std::string> events;
};

Outcome runWith(offline::Options options)
{
    offline::Session session(options);
    const int exitCode = runDemo();
    return {exitCode, session.events()};
}

TEST(StartUp, CreatesLoadsWaitsPlaysAndShutsDownInOrder)
{
    DataFolder folder;
    offline::Options options;
    options.keyAfterPresents = 1; // end right after the loading screen: every setup still runs
    const Outcome run = runWith(options);
    ASSERT_EQ(run.exitCode, 0);

    std::vector<std::string> expected = openingCalls();
    for (int slot = 2; slot <= kImageCount; ++slot) {
        if (slot == 20)
            expected.push_back("surface.create 256x256"); // the blank surface
        expected.push_back("surface.create " + sizeOf(slot));
    }
    const std::vector<std::string> music = {
        "BASSMOD_Init -1",   "BASSMOD_MusicLoad data/data29.dat", "timer.set 0",
        "BASSMOD_MusicPlay", "BASSMOD_MusicSetSync 1 0xFFFF0024", "BASSMOD_MusicSetSync 1 0xFFFF0001",
        "console.close",
    };
    expected.insert(expected.end(), music.begin(), music.end());
    for (int slot = kImageCount; slot >= 2; --slot) {
        expected.push_back("surface.destroy " + sizeOf(slot));
        if (slot == 20)
            expected.push_back("surface.destroy 256x256");
    }
    const std::vector<std::string> tail = {
        "timer.destroy",     "surface.destroy 320x240", "surface.destroy 320x240",
        "format.destroy 32", "console.destroy",         "BASSMOD_Free",
    };
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(lifecycle(run.events), expected);

    // Each image is loaded right after its surface is created.
    std::vector<std::string> loads;
    for (std::size_t i = 0; i + 1 < run.events.size(); ++i)
        if (startsWith(run.events[i], "surface.load"))
            loads.push_back(run.events[i]);
    EXPECT_EQ(loads.size(), std::size_t(kImageCount));

    // The hold: the timer is read until seven seconds of (virtual) time have passed.
    const auto load = std::find(run.events.begin(), run.events.end(), "BASSMOD_MusicLoad data/data29.dat");
    const auto reset = std::find(load, run.events.end(), "timer.set 0");
    const auto reads = std::count(load, reset, std::string("timer.time"));
    EXPECT_GE(reads, 7 * 60 - 30);
    EXPECT_LE(reads, 7 * 60 + 1);
}

TEST(StartUp, FallsBackToTheSilentDeviceOnlyWhenTheFirstFails)
{
    DataFolder folder;
    for (bool available : {true, false}) {
        offline::Options options;
        options.keyAfterPresents = 1;
        options.audioDeviceAvailable = available;
        const Outcome run = runWith(options);
        EXPECT_EQ(run.exitCode, 0);
        std::vector<std::string> inits;
        for (const std::string &e : run.events)
            if (startsWith(e, "BASSMOD_Init"))
                inits.push_back(e);
        if (available)
            EXPECT_EQ(inits, (std::vector<std::string>{"BASSMOD_Init -1"}));
        else
            EXPECT_EQ(inits, (std::vector<std::string>{"BASSMOD_Init -1", "BASSMOD_Init -2"}));
    }
}

TEST(StartUp, MissingImageStopsLoadingReportsAndExitsWithOne)
{
    DataFolder folder;
    folder.remove(5);
    offline::Options options;
    const Outcome run = runWith(options);
    EXPECT_EQ(run.exitCode, 1);

    std::vector<std::string> expected = openingCalls();
    const std::vector<std::string> rest = {
        "surface.create 320x240",
        "surface.create 320x240",
        "surface.create 320x240",
        "surface.create 165x77", // image 5: created, its file missing
        "surface.destroy 165x77",
        "surface.destroy 320x240",
        "surface.destroy 320x240",
        "surface.destroy 320x240",
        "timer.destroy",
        "surface.destroy 320x240",
        "surface.destroy 320x240",
        "format.destroy 32",
        "console.close", // destroying an open console closes it
        "console.destroy",
        "error.report could not load image",
        "BASSMOD_Free",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(lifecycle(run.events), expected);
    // Images 1 to 4 were loaded, nothing after.
    EXPECT_EQ(std::count_if(run.events.begin(), run.events.end(),
                            [](const std::string &e) { return startsWith(e, "surface.load"); }),
              4);
}

} // namespace
