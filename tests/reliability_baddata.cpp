// Whole offline runs with bad data: each image missing, damaged images, damaged modules, no
// sound device, and the real data played from start to end with its own markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "common/image_table.h"
#include "demo_fixture.h"
#include "platform/offline/offline.h"
#include "reliability_folder.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "xm_writer.h"

namespace {

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::int64_t countPrefix(const std::vector<std::string> &events, const std::string &prefix)
{
    return std::count_if(events.begin(), events.end(), [&](const std::string &e) { return startsWith(e, prefix); });
}

std::string sizeOf(int slot)
{
    const ImageInfo s = kImageTable[std::size_t(slot)];
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

struct RunResult {
    int exitCode = -100;
    std::int64_t presents = 0;
    std::vector<std::string> events;
    std::vector<std::uint32_t> firstFrame; // the loading screen, as presented
    std::vector<int> sceneOfFrame;         // the scene running at each scene-clock reading
};

// Runs the demo offline. `strikes` maps a present index to instruments struck right after it.
RunResult runOffline(offline::Options options, std::multimap<std::int64_t, int> strikes = {})
{
    RunResult run;
    offline::Session *active = nullptr;
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t index, double) {
        if (index == 0)
            run.firstFrame.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
        const auto [from, to] = strikes.equal_range(index);
        for (auto it = from; it != to; ++it)
            active->strike(it->second);
    };
    std::atomic<int> scene{0};
    DemoSettings settings;
    settings.watch.sceneNumber = &scene;
    settings.watch.onClock = [&](const SceneClock &) { run.sceneOfFrame.push_back(scene.load()); };
    {
        offline::Session session(options);
        active = &session;
        run.exitCode = runDemo(settings);
        run.presents = session.presents();
        run.events = session.events();
    }
    return run;
}

// Every scene ends after a few frames (the layout of presents is the sequence test's), with
// beats struck in the scenes that show them.
const std::multimap<std::int64_t, int> kShortScenes = {
    {5, 1},  {9, 1},  {22, 1}, {34, 1}, {47, 1},  {60, 1},  {72, 1},
    {84, 1}, {86, 1}, {2, 36}, {7, 36}, {20, 36}, {33, 36}, {46, 36},
};
constexpr std::int64_t kShortScenesPresents = 117;

// Each object created must be destroyed, in the reverse order: "<kind>.create <what>" is
// undone by "<kind>.destroy <what>". Returns the objects left, or the first out-of-order pair.
std::vector<std::string> unbalancedObjects(const std::vector<std::string> &events)
{
    std::vector<std::string> live;
    for (const std::string &e : events) {
        const auto dot = e.find('.');
        if (dot == std::string::npos)
            continue;
        const std::string kind = e.substr(0, dot);
        const std::string rest = e.substr(dot + 1);
        if (startsWith(rest, "create")) {
            live.push_back(kind + rest.substr(6));
        } else if (startsWith(rest, "destroy")) {
            const std::string object = kind + rest.substr(7);
            if (live.empty() || live.back() != object)
                return {"destroyed out of order: " + object};
            live.pop_back();
        }
    }
    return live;
}

TEST(MissingImage, EachStopsTheLoadingReportsAndDestroysEverything)
{
    for (int slot = 1; slot <= kImageCount; ++slot) {
        SCOPED_TRACE("image " + std::to_string(slot));
        DataFolder folder;
        folder.remove(slot);
        testing::internal::CaptureStderr();
        const RunResult run = runOffline(offline::Options{});
        const std::string stderrText = testing::internal::GetCapturedStderr();

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(stderrText, "tarvinox: could not load image\ntarvinox: cannot read data/data" + std::to_string(slot) +
                                  ".dat (no such file)\n");
        ASSERT_GE(run.events.size(), 2u);
        EXPECT_EQ(run.events[run.events.size() - 2], "error.report could not load image");
        EXPECT_EQ(run.events.back(), "BASSMOD_Free");
        EXPECT_EQ(unbalancedObjects(run.events), std::vector<std::string>{});

        // Images before it loaded, nothing after it; the music library never initialised.
        EXPECT_EQ(countPrefix(run.events, "surface.load"), slot - 1);
        EXPECT_EQ(countPrefix(run.events, "BASSMOD_Init"), 0);
        EXPECT_EQ(countPrefix(run.events, "console.update"), slot == 1 ? 0 : 1);
        // The back buffer, images 1 to `slot` and, from image 20 on, the blank surface.
        EXPECT_EQ(countPrefix(run.events, "surface.create"), 1 + slot + (slot >= 20 ? 1 : 0));
        const auto lastCreate = std::find_if(run.events.rbegin(), run.events.rend(),
                                             [](const std::string &e) { return startsWith(e, "surface.create"); });
        ASSERT_NE(lastCreate, run.events.rend());
        EXPECT_EQ(*lastCreate, "surface.create " + sizeOf(slot));
    }
}

// A picture whose every pixel differs from its neighbours, so misplaced bytes show.
Pixel32 patternAt(int x, int y)
{
    return pack(std::uint32_t(x) & 0xFFu, std::uint32_t(y) & 0xFFu, std::uint32_t(x * 3 + y * 5 + 1) & 0xFFu);
}

std::vector<std::uint8_t> patternFile(int width, int height)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = std::uint8_t(width & 0xFF);
    bytes[13] = std::uint8_t(width >> 8);
    bytes[14] = std::uint8_t(height & 0xFF);
    bytes[15] = std::uint8_t(height >> 8);
    bytes[16] = 24;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Pixel32 p = patternAt(x, y);
            bytes.insert(bytes.end(), {std::uint8_t(blue(p)), std::uint8_t(green(p)), std::uint8_t(red(p))});
        }
    return bytes;
}

// Each damage applied to all 28 images at once: the demo still runs every scene to its end,
// and the loading screen shows what the file held, black where it held nothing.
TEST(DamagedImages, TheDemoRunsAndWhatIsMissingIsBlack)
{
    struct Case {
        const char *name;
        // The file for an image of this size, made from the full pattern file.
        std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t> whole, int width, int height);
        // The expected pixel (x, y) of image 1 (320x240).
        Pixel32 (*expected)(int x, int y);
    };
    const Case cases[] = {
        {"empty", [](std::vector<std::uint8_t>, int, int) { return std::vector<std::uint8_t>{}; },
         [](int, int) { return Pixel32(0); }},
        {"header only",
         [](std::vector<std::uint8_t> whole, int, int) {
             whole.resize(18);
             return whole;
         },
         [](int, int) { return Pixel32(0); }},
        // The bottom half of the rows, then half of the next row.
        {"truncated",
         [](std::vector<std::uint8_t> whole, int width, int height) {
             whole.resize(18 + std::size_t(width) * 3 * std::size_t(height / 2) + std::size_t(width / 2) * 3);
             return whole;
         },
         [](int x, int y) { return (y >= 120 || (y == 119 && x < 160)) ? patternAt(x, y) : Pixel32(0); }},
        // A header that lies about everything: size, type, depth, origin; a footer after the rows.
        {"lying header",
         [](std::vector<std::uint8_t> whole, int, int) {
             const std::uint8_t lies[18] = {40, 1, 10, 0, 1, 0, 1, 32, 7, 7, 9, 9, 0xFF, 0xFF, 1, 0, 8, 0x20};
             std::copy(lies, lies + 18, whole.begin());
             const char footer[] = "TRUEVISION-XFILE.";
             whole.insert(whole.end(), footer, footer + sizeof footer);
             return whole;
         },
         [](int x, int y) { return patternAt(x, y); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder; // its module strikes no note: the markers come from the run
        // What each file lacks of its header and picture; nothing for one that holds them all.
        std::string warnings;
        for (int slot = 1; slot <= kImageCount; ++slot) {
            const ImageInfo s = kImageTable[std::size_t(slot)];
            const std::vector<std::uint8_t> whole = patternFile(s.width, s.height);
            const std::vector<std::uint8_t> damaged = c.damage(whole, s.width, s.height);
            folder.write(slot, damaged);
            if (damaged.size() < whole.size())
                warnings += "tarvinox: the image 'data/data" + std::to_string(slot) + ".dat' is " +
                            std::to_string(whole.size() - damaged.size()) + " bytes short of its " +
                            std::to_string(s.width) + "x" + std::to_string(s.height) +
                            " picture; what it lacks is black\n";
        }
        testing::internal::CaptureStderr();
        const RunResult run = runOffline(offline::Options{}, kShortScenes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  warnings + "tarvinox: the soundtrack 'data/data29.dat' has nothing to play (not one note); "
                             "playing without music, press a key to end\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.presents, kShortScenesPresents);
        EXPECT_EQ(unbalancedObjects(run.events), std::vector<std::string>{});
        ASSERT_EQ(run.firstFrame.size(), 76800u);
        int wrong = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                wrong += run.firstFrame[std::size_t(y) * 320 + std::size_t(x)] != c.expected(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// A module of 36 instruments (silent samples) whose song strikes instrument 1 at the end of
// each of nine 16-row patterns and instrument 36 on rows 4 and 12: at speed 6 and 125 beats
// per minute a pattern lasts 1.92 s.
std::vector<std::uint8_t> makeMarkerModule()
{
    xm::Module module;
    module.name = "markers";
    module.channels = 2;
    for (int i = 1; i <= 36; ++i) {
        xm::Instrument instrument;
        instrument.name = "marker " + std::to_string(i);
        xm::Sample sample;
        sample.data.assign(64, 0);
        instrument.samples.push_back(sample);
        module.instruments.push_back(instrument);
    }
    xm::Pattern pattern(16, 2);
    pattern.at(4, 1) = {xm::note(0, 4), 36, 0, 0, 0};
    pattern.at(12, 1) = {xm::note(0, 4), 36, 0, 0, 0};
    pattern.at(15, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    module.patterns.push_back(pattern);
    module.order.assign(9, 0);
    return xm::writeXm(module);
}

// Without markers scene 1 runs until the key: every frame after the loading screen is one of
// scene 1. The intact module is the control: its first marker ends scene 1.
TEST(DamagedModule, TheDemoRunsWithoutMarkersAndSceneOneWaitsForTheKey)
{
    const std::vector<std::uint8_t> intact = makeMarkerModule();
    std::vector<std::uint8_t> garbage(6000);
    std::mt19937 random(29);
    for (std::uint8_t &b : garbage)
        b = std::uint8_t(random());
    std::vector<std::uint8_t> headed = garbage; // a module's signature, then garbage
    const std::string signature = "Extended Module: ";
    std::copy(signature.begin(), signature.end(), headed.begin());

    struct Case {
        const char *name;
        bool present;
        std::vector<std::uint8_t> bytes;
        bool markers;
    };
    const Case cases[] = {
        {"intact", true, intact, true},
        {"missing", false, {}, false},
        {"empty", true, {}, false},
        {"truncated in its header", true, std::vector<std::uint8_t>(intact.begin(), intact.begin() + 40), false},
        {"truncated after its header", true, std::vector<std::uint8_t>(intact.begin(), intact.begin() + 80), false},
        {"garbage", true, garbage, false},
        {"garbage after a signature", true, headed, false},
    };
    // Loading screen, then 30 s of scene 1 (the first marker would come at 1.92 s).
    constexpr std::int64_t kPresents = 1 + 30 * 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        if (c.present)
            folder.write(29, c.bytes);
        else
            folder.remove(29);
        offline::Options options;
        options.keyAfterPresents = kPresents;
        const RunResult run = runOffline(options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(countPrefix(run.events, "BASSMOD_MusicPlay"), 1);
        if (c.markers) {
            EXPECT_GT(countPrefix(run.events, "sync 1"), 0);
            EXPECT_GT(std::count(run.sceneOfFrame.begin(), run.sceneOfFrame.end(), 2), 0);
        } else {
            EXPECT_EQ(countPrefix(run.events, "sync"), 0);
            EXPECT_EQ(run.presents, kPresents);
            EXPECT_EQ(run.sceneOfFrame, std::vector<int>(std::size_t(kPresents - 1), 1));
        }
    }
}

// Releases a reader blocked on opening a named pipe, should the demo ever wait on one: after
// `patience`, and every second from then on, each pipe is opened for writing (which a waiting
// reader lets succeed) and closed.
class PipeWatchdog {
public:
    PipeWatchdog(std::vector<std::string> pipes, std::chrono::seconds patience)
        : thread_([this, pipes, patience] {
              std::unique_lock<std::mutex> lock(mutex_);
              auto wait = patience;
              while (!wake_.wait_for(lock, wait, [this] { return done_; })) {
                  for (const std::string &pipe : pipes) {
                      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) {
                          released_ = true;
                          ::close(fd);
                      }
                  }
                  wait = std::chrono::seconds(1);
              }
          })
    {}
    // True when a reader was found waiting on a pipe.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        return released_;
    }
    ~PipeWatchdog()
    {
        if (thread_.joinable())
            stop();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

// Files that cannot be read as they are: a module that cannot be read is ignored like a broken
// one (scene 1 waits for the key), an image that cannot be read is an unloadable image, named
// with its cause. The module is read up to 64 MiB: a file over that is no module. Nothing that
// is not a regular file is read at all, and a named pipe without a writer holds up nothing.
TEST(UnreadableData, AModuleIsIgnoredAndAnImageIsAnError)
{
    namespace fs = std::filesystem;
    constexpr std::uintmax_t kCap = std::uintmax_t(64) << 20;
    // The marker module padded with zeros to a size: the player reads past a module's end.
    auto padded = [](std::uintmax_t size) {
        return [size](DataFolder &folder) {
            folder.write(29, makeMarkerModule());
            fs::resize_file(folder.file(29), size);
        };
    };
    auto replaced = [](int n, std::function<void(const std::string &)> make) {
        return [n, make](DataFolder &folder) {
            folder.remove(n);
            make(folder.file(n));
        };
    };
    auto pipe = [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
    auto folderAt = [](const std::string &path) { fs::create_directory(path); };
    auto socketAt = [](const std::string &path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd); // the socket file stays
    };
    auto zeros = [](const std::string &path) { fs::create_symlink("/dev/zero", path); };
    struct Case {
        const char *name;
        std::function<void(DataFolder &)> damage;
        int image; // the image that cannot be loaded (the run ends with 1), or 0
        bool markers;
        const char *cause; // the second line's cause, or the soundtrack line's
    };
    const Case cases[] = {
        {"module padded well below the size cap (control)", padded(std::uintmax_t(1) << 20), 0, true, nullptr},
        {"module over the size cap", padded(kCap + 1), 0, false, "not a module that can be played"},
        {"module is a folder", replaced(29, folderAt), 0, false, "a folder, not a file"},
        {"module is a device that never ends", replaced(29, zeros), 0, false, "a device, not a file"},
        {"module is a named pipe", replaced(29, pipe), 0, false, "a named pipe, not a file"},
        {"module is a socket", replaced(29, socketAt), 0, false, "a socket, not a file"},
        {"module missing", [](DataFolder &folder) { folder.remove(29); }, 0, false, "no such file"},
        {"image 5 is a folder", replaced(5, folderAt), 5, false, "a folder, not a file"},
        {"image 7 is a named pipe", replaced(7, pipe), 7, false, "a named pipe, not a file"},
        {"image 1 is a device", replaced(1, zeros), 1, false, "a device, not a file"},
    };
    constexpr std::int64_t kPresents = 1 + 5 * 60; // the first marker would come at 1.92 s
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        folder.write(29, makeMarkerModule());
        c.damage(folder);
        offline::Options options;
        options.keyAfterPresents = kPresents;
        PipeWatchdog watchdog({folder.file(c.image ? c.image : 29)}, std::chrono::seconds(10));
        testing::internal::CaptureStderr();
        const RunResult run = runOffline(options);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(watchdog.stop()) << "the demo waited on a named pipe";
        EXPECT_EQ(run.exitCode, c.image ? 1 : 0);
        EXPECT_EQ(unbalancedObjects(run.events), std::vector<std::string>{});
        if (c.image) {
            EXPECT_EQ(stderrText, "tarvinox: could not load image\ntarvinox: cannot read data/data" +
                                      std::to_string(c.image) + ".dat (" + c.cause + ")\n");
            EXPECT_EQ(countPrefix(run.events, "surface.load"), c.image - 1);
            EXPECT_EQ(countPrefix(run.events, "BASSMOD_Init"), 0);
        } else if (c.markers) {
            EXPECT_GT(countPrefix(run.events, "sync 1"), 0);
        } else {
            // The demo plays on without music, and says so.
            EXPECT_EQ(stderrText, "tarvinox: could not load the soundtrack 'data/data29.dat' (" + std::string(c.cause) +
                                      "); playing without music, press a key to end\n");
            EXPECT_EQ(countPrefix(run.events, "BASSMOD_MusicPlay"), 1);
            EXPECT_EQ(countPrefix(run.events, "sync"), 0);
            EXPECT_EQ(run.presents, kPresents);
            EXPECT_EQ(run.sceneOfFrame, std::vector<int>(std::size_t(kPresents - 1), 1));
        }
    }
}

// A module that loads but strikes not one note plays nothing and never ends a scene: the
// viewer is told, as for a soundtrack that did not load, and scene 1 waits for the key.
TEST(SilentModule, ItIsToldAndSceneOneWaitsForTheKey)
{
    constexpr std::size_t kFirstOrder = 80; // the XM header's order table
    const std::vector<std::uint8_t> markers = makeMarkerModule();
    xm::Module unvoiced; // notes, but no instrument to play them
    unvoiced.channels = 2;
    xm::Pattern pattern(16, 2);
    pattern.at(0, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    pattern.at(15, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    unvoiced.patterns.push_back(pattern);
    unvoiced.order.assign(4, 0);
    std::vector<std::uint8_t> missingPattern = markers;
    missingPattern[kFirstOrder] = 9; // the module holds pattern 0 alone
    std::fill(missingPattern.begin() + kFirstOrder + 1, missingPattern.begin() + kFirstOrder + 9, 9);

    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        bool silent;
    };
    const Case cases[] = {
        {"markers (control)", markers, false},
        {"no notes", makeSilentModule(), true},
        {"no instruments", xm::writeXm(unvoiced), true},
        {"orders of a missing pattern", missingPattern, true},
    };
    constexpr std::int64_t kPresents = 1 + 5 * 60; // the first marker would come at 1.92 s
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        folder.write(29, c.bytes);
        offline::Options options;
        options.keyAfterPresents = kPresents;
        testing::internal::CaptureStderr();
        const RunResult run = runOffline(options);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(countPrefix(run.events, "BASSMOD_MusicPlay"), 1);
        if (!c.silent) {
            EXPECT_EQ(stderrText, "");
            EXPECT_GT(countPrefix(run.events, "sync 1"), 0);
            continue;
        }
        EXPECT_EQ(stderrText, "tarvinox: the soundtrack 'data/data29.dat' has nothing to play (not one note); "
                              "playing without music, press a key to end\n");
        EXPECT_EQ(countPrefix(run.events, "sync"), 0);
        EXPECT_EQ(run.presents, kPresents);
        EXPECT_EQ(run.sceneOfFrame, std::vector<int>(std::size_t(kPresents - 1), 1));
    }
}

// No sound device: the silent device takes over and the module's markers still end every
// scene, so the demo plays to its end by itself.
TEST(NoAudioDevice, TheSilentDeviceTakesOverAndMarkersStillArrive)
{
    DataFolder folder;
    folder.write(29, makeMarkerModule());
    offline::Options options;
    options.audioDeviceAvailable = false;
    const RunResult run = runOffline(options);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> inits = {"BASSMOD_Init -1", "BASSMOD_Init -2"};
    std::vector<std::string> seen;
    std::copy_if(run.events.begin(), run.events.end(), std::back_inserter(seen),
                 [](const std::string &e) { return startsWith(e, "BASSMOD_Init"); });
    EXPECT_EQ(seen, inits);
    EXPECT_EQ(countPrefix(run.events, "sync 1"), 9);
    EXPECT_EQ(countPrefix(run.events, "sync 36"), 18);
    // Each scene ran, in order; the last ends on the ninth marker.
    std::vector<int> scenes;
    std::unique_copy(run.sceneOfFrame.begin(), run.sceneOfFrame.end(), std::back_inserter(scenes));
    EXPECT_EQ(scenes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(run.events.back(), "BASSMOD_Free");
}

// The real data, the real module's own markers, from the loading screen to the shutdown.
TEST(RealData, TheWholeDemoPlaysToItsEndOnItsOwnMarkers)
{
    RealDataFolder folder;
    // Without its markers (a soundtrack that did not load) no scene would ever end: a key
    // ends such a run where this one must long have ended by itself.
    offline::Options options;
    options.keyAfterPresents = 256 * 60;
    const RunResult run = runOffline(options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(countPrefix(run.events, "sync 1"), 9);
    EXPECT_GT(countPrefix(run.events, "sync 36"), 0);
    std::vector<int> scenes;
    std::unique_copy(run.sceneOfFrame.begin(), run.sceneOfFrame.end(), std::back_inserter(scenes));
    EXPECT_EQ(scenes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // About 253 s of music at 60 frames a second, after the loading screen.
    EXPECT_GT(run.presents, 250 * 60);
    EXPECT_LT(run.presents, 256 * 60);
    EXPECT_EQ(unbalancedObjects(run.events), std::vector<std::string>{});
}

} // namespace
