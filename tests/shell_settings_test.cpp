// The viewer's settings, offline: a data folder given by path, fullscreen, a window scale and a
// silent run draw exactly what the plain run draws, from any working folder; the settings reach
// the console as options and the music library as its device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/offline/offline.h"
#include "shell/demo.h"

#ifndef TARVINOX_BUILD_DIR
#error "TARVINOX_BUILD_DIR must name the build folder that holds data/"
#endif

namespace {

namespace fs = std::filesystem;

struct PlayedRun {
    int exitCode = -1;
    std::vector<std::uint64_t> frames; // a hash of each presented frame
    std::vector<std::string> events;
};

// Plays the real data offline from `folder` until a key ends it, 1900 presents in: just after
// scene 1 has ended at its marker (30.72 s of music).
PlayedRun play(const fs::path &folder, const DemoSettings *settings)
{
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    // Whatever drew from rand() before, each run starts as a fresh process would: the run
    // itself starts the beat noise afresh, and the meshes as built.
    std::rand();
    PlayedRun run;
    offline::Options options;
    options.keyAfterPresents = 1900;
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t, double) {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
            h = (h ^ pixels[i]) * 1099511628211ull;
        run.frames.push_back(h);
    };
    {
        offline::Session session(options);
        run.exitCode = settings ? runDemo(*settings) : runDemo();
        run.events = session.events();
    }
    fs::current_path(previous);
    return run;
}

std::vector<std::string> matching(const std::vector<std::string> &events, const std::string &prefix)
{
    std::vector<std::string> kept;
    for (const std::string &e : events)
        if (e.rfind(prefix, 0) == 0)
            kept.push_back(e);
    return kept;
}

TEST(Settings, DrawExactlyWhatThePlainRunDraws)
{
    const PlayedRun plain = play(TARVINOX_BUILD_DIR, nullptr);
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_EQ(plain.frames.size(), 1900u);

    DemoSettings settings;
    settings.dataFolder = (fs::path(TARVINOX_BUILD_DIR) / "data").string();
    settings.searchedFolders = {settings.dataFolder};
    settings.fullscreen = true;
    settings.scale = 3;
    settings.silent = true;
    const PlayedRun chosen = play(fs::temp_directory_path(), &settings);
    ASSERT_EQ(chosen.exitCode, 0);
    EXPECT_TRUE(chosen.frames == plain.frames) << "the settings changed the picture";

    EXPECT_EQ(matching(plain.events, "console.option"),
              (std::vector<std::string>{"console.option default width 320", "console.option default height 240",
                                        "console.option default output"}));
    EXPECT_EQ(matching(chosen.events, "console.option"),
              (std::vector<std::string>{"console.option default width 320", "console.option default height 240",
                                        "console.option default output", "console.option fullscreen output",
                                        "console.option window scale 3"}));
    // A silent run asks for the silent output at once; the plain one for the sound device.
    EXPECT_EQ(matching(plain.events, "BASSMOD_Init"), std::vector<std::string>{"BASSMOD_Init -1"});
    EXPECT_EQ(matching(chosen.events, "BASSMOD_Init"), std::vector<std::string>{"BASSMOD_Init -2"});
    EXPECT_EQ(matching(chosen.events, "BASSMOD_MusicLoad"),
              std::vector<std::string>{"BASSMOD_MusicLoad " + settings.dataFolder + "/data29.dat"});
    // The markers still come: scene 1 ends at its marker.
    EXPECT_EQ(matching(chosen.events, "sync"), matching(plain.events, "sync"));
    EXPECT_FALSE(matching(chosen.events, "sync 1").empty());
}

} // namespace
