// Whole captures: the program run on the build's data files, its output read back with
// ffprobe and ffmpeg and compared with frames and sound from an offline run in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "demo_fixture.h"
#include "platform/offline/offline.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "timeline.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = TARVINOX_CAPTURE_PROGRAM;
const fs::path kBuild = TARVINOX_BUILD_DIR;

// A fresh empty folder, removed with everything in it.
struct Scratch {
    fs::path path;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "capture-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

std::string quote(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command from `dir` with its output and errors kept apart.
Outcome run(const std::string &command, const fs::path &dir)
{
    const fs::path out = dir / ".out", err = dir / ".err";
    const std::string line =
        "cd " + quote(dir.string()) + " && " + command + " >" + quote(out.string()) + " 2>" + quote(err.string());
    const int raw = std::system(line.c_str());
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

std::string capture(const std::string &args)
{
    return quote(kProgram) + " --data " + quote((kBuild / "data").string()) + " " + args;
}

// ffprobe's answer for one entry, e.g. "stream=width" of the first video stream.
std::string probe(const fs::path &file, const std::string &select, const std::string &entry)
{
    Scratch here;
    const Outcome r = run("ffprobe -v error -select_streams " + select + " -show_entries " + entry +
                              " -of default=noprint_wrappers=1:nokey=1 " + quote(file.string()),
                          here.path);
    std::string value = r.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

// The demo run in this process on the build's data: every present as (tick after it, picture),
// every music sample pair, and the clock at which the music started.
struct OfflineRun {
    std::vector<std::pair<std::int64_t, std::vector<std::uint32_t>>> presents;
    std::vector<std::int16_t> music;
    double musicStart = -1.0;
};

OfflineRun runOffline(double until)
{
    OfflineRun result;
    const fs::path previous = fs::current_path();
    fs::current_path(kBuild);
    offline::Options options;
    options.recordEvents = false;
    offline::Session *session = nullptr;
    options.onPresent = [&](const std::uint32_t *pixels, int w, int h, std::int64_t, double time) {
        result.presents.emplace_back(std::llround(time * 60.0), std::vector<std::uint32_t>(pixels, pixels + w * h));
        if (time > until)
            session->pressKey();
    };
    options.onAudio = [&](const std::int16_t *samples, std::size_t frames) {
        result.music.insert(result.music.end(), samples, samples + frames * 2);
    };
    // The scene clock reads 0 when the music starts.
    DemoSettings settings;
    settings.watch.onClock = [&](const SceneClock &clock) {
        if (result.musicStart < 0.0)
            result.musicStart = session->now() - double(clock.t);
    };
    {
        offline::Session live(options);
        session = &live;
        EXPECT_EQ(runDemo(settings), 0);
    }
    fs::current_path(previous);
    return result;
}

std::vector<std::int16_t> wavSamples(const fs::path &path)
{
    const std::string bytes = readFile(path);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, bytes.data() + 40, 4);
    EXPECT_EQ(dataSize, bytes.size() - 44);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST(CaptureRun, TwoSecondsOfTheFirstSceneToMp4)
{
    Scratch out;
    const fs::path file = out.path / "scene1.mp4";
    const Outcome r = run(capture("--from 8 --to 10 " + quote(file.string())), out.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(out.entries(), std::vector<std::string>{"scene1.mp4"}); // no scratch files left

    EXPECT_EQ(probe(file, "v:0", "stream=codec_name,width,height,r_frame_rate,nb_frames"), "h264\n960\n720\n60/1\n120");
    EXPECT_EQ(probe(file, "a:0", "stream=codec_name,sample_rate,channels"), "aac\n44100\n2");
    EXPECT_NEAR(std::stod(probe(file, "v:0", "stream=duration")), 2.0, 1e-6);
    EXPECT_NEAR(std::stod(probe(file, "a:0", "stream=duration")), 2.0, 0.03);
    EXPECT_NEAR(std::stod(probe(file, "v:0", "format=duration")), 2.0, 0.03);
}

// Decodes the frames of a capture (a PNG pattern or a video file) to RGB, and its sound to
// 16-bit stereo, with ffmpeg.
std::string decodeFrames(const std::string &input, const fs::path &dir)
{
    const Outcome d =
        run("ffmpeg -v error -y -i " + quote(input) + " -map 0:v:0 -f rawvideo -pix_fmt rgb24 frames.rgb", dir);
    EXPECT_EQ(d.status, 0) << d.err;
    return readFile(dir / "frames.rgb");
}

std::vector<std::int16_t> decodeSound(const std::string &input, const fs::path &dir)
{
    const Outcome d = run("ffmpeg -v error -y -i " + quote(input) + " -map 0:a:0 -f s16le -ac 2 sound.raw", dir);
    EXPECT_EQ(d.status, 0) << d.err;
    const std::string bytes = readFile(dir / "sound.raw");
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(CaptureRun, PngFramesAndLosslessVideoMatchTheOfflineRunAcrossTheStartOfTheMusic)
{
    // 6.9 s to 7.3 s: the end of the loading hold (image 1, held with no presents), the music's
    // start and the first frames of scene 1.
    Scratch out;
    const fs::path folder = out.path / "frames";
    const fs::path mkv = out.path / "lossless.mkv";
    for (const fs::path &target : {fs::path(folder.string() + "/"), mkv}) {
        const Outcome r = run(capture("--scale 1 --from 6.9 --to 7.3 " + quote(target.string())), out.path);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(out.entries().size(), 2u); // the two outputs and nothing else
    EXPECT_TRUE(fs::exists(folder / "frame_000023.png"));
    EXPECT_FALSE(fs::exists(folder / "frame_000024.png"));
    EXPECT_EQ(probe(mkv, "v:0", "stream=codec_name,width,height,r_frame_rate"), "ffv1\n320\n240\n60/1");
    EXPECT_EQ(probe(mkv, "a:0", "stream=codec_name"), "flac");

    const std::int64_t first = 414, end = 438; // 6.9 s and 7.3 s at 60 frames a second
    const OfflineRun offline = runOffline(7.4);
    ASSERT_GE(offline.presents.size(), 3u);
    // The hold: image 1 presented once at the start, then no present until the music starts.
    EXPECT_EQ(offline.presents[0].first, 1);
    EXPECT_GT(offline.presents[1].first, first);
    ASSERT_GT(offline.musicStart, 6.9);
    const std::int64_t start = std::llround(offline.musicStart * 44100.0);

    constexpr std::size_t kFrameBytes = 320 * 240 * 3;
    Scratch decoded;
    for (const std::string &input : {(folder / "frame_%06d.png").string(), mkv.string()}) {
        const std::string rgb = decodeFrames(input, decoded.path);
        ASSERT_EQ(rgb.size(), std::size_t(end - first) * kFrameBytes) << input;
        int held = 0;
        for (std::int64_t k = first; k < end; ++k) {
            // The picture on screen during frame k: the last present that ended by tick k + 1.
            const std::vector<std::uint32_t> *expected = nullptr;
            for (const auto &[tick, pixels] : offline.presents)
                if (tick <= k + 1)
                    expected = &pixels;
            ASSERT_NE(expected, nullptr);
            held += expected == &offline.presents[0].second;
            const auto *got = reinterpret_cast<const std::uint8_t *>(rgb.data() + std::size_t(k - first) * kFrameBytes);
            for (std::size_t i = 0; i < expected->size(); ++i) {
                const std::uint32_t p = (*expected)[i];
                const std::uint32_t q = std::uint32_t(got[i * 3] << 16 | got[i * 3 + 1] << 8 | got[i * 3 + 2]);
                ASSERT_EQ(q, p) << input << " frame " << k << " pixel " << i;
            }
        }
        EXPECT_GT(held, 0) << input;
        EXPECT_LT(held, end - first) << input;

        // The sound: silence until the music starts, then the music sample for sample.
        const std::vector<std::int16_t> sound =
            input == mkv.string() ? decodeSound(input, decoded.path) : wavSamples(folder / "soundtrack.wav");
        const std::int64_t from = first * 735, to = end * 735;
        ASSERT_EQ(std::int64_t(sound.size()), (to - from) * 2) << input;
        std::int64_t nonZero = 0;
        for (std::int64_t n = from; n < to; ++n) {
            for (int c = 0; c < 2; ++c) {
                const std::int16_t want = n < start ? 0 : offline.music.at(std::size_t((n - start) * 2 + c));
                ASSERT_EQ(sound[std::size_t((n - from) * 2 + c)], want) << input << " sample pair " << n;
                nonZero += want != 0;
            }
        }
        EXPECT_GT(nonZero, 1000); // the music is audible in the range
    }
}

// A frame size that is no whole multiple: 640x360 holds the picture at 1.5x, 480x360, between
// bars 80 wide. The lossless video shows exactly what the PNG frames show.
TEST(CaptureRun, AFrameSizeWithBarsIsTheSameInVideoAndInPngFrames)
{
    Scratch out;
    const fs::path folder = out.path / "frames";
    const fs::path mkv = out.path / "bars.mkv";
    for (const fs::path &target : {fs::path(folder.string() + "/"), mkv}) {
        const Outcome r = run(capture("--size 640x360 --from 9 --to 9.05 " + quote(target.string())), out.path);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(probe(mkv, "v:0", "stream=width,height"), "640\n360");
    Scratch decoded;
    const std::string png = decodeFrames((folder / "frame_%06d.png").string(), decoded.path);
    const std::string video = decodeFrames(mkv.string(), decoded.path);
    ASSERT_EQ(png.size(), std::size_t(3) * 640 * 360 * 3);
    EXPECT_TRUE(png == video) << "the video's frames differ from the PNG frames";
    std::size_t lit = 0;
    for (std::size_t i = 0; i < png.size(); i += 3) {
        const std::size_t x = i / 3 % 640;
        const bool bar = x < 80 || x >= 560;
        const bool black = png[i] == 0 && png[i + 1] == 0 && png[i + 2] == 0;
        if (bar) {
            ASSERT_TRUE(black) << "pixel " << i / 3 << " of the bars";
        }
        lit += !black;
    }
    EXPECT_GT(lit, std::size_t(3) * 480 * 360 / 2); // scene 1 fills the picture
}

TEST(CaptureRun, AKeyPressEndsTheDemoAndTheCapture)
{
    Scratch out;
    const fs::path file = out.path / "short.wav";
    const Outcome r = run(capture("--key 8 " + quote(file.string())), out.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::int16_t> sound = wavSamples(file);
    // The key ends scene 1 after 8 s; the sequence then runs to its end without a frame, so the
    // capture ends a few ticks later.
    const double seconds = double(sound.size() / 2) / 44100.0;
    EXPECT_GE(seconds, 8.0);
    EXPECT_LT(seconds, 8.2);
}

TEST(CaptureRun, FolderNamesInAnyScriptServeForTheDataAndTheOutput)
{
    Scratch out;
    const fs::path data = out.path / "Données 東京";
    fs::create_directories(data);
    fs::create_directory_symlink(kBuild / "data", data / "data");
    fs::create_directories(out.path / "東京");
    const fs::path file = out.path / "東京" / "Démos.wav";
    const Outcome r = run(
        quote(kProgram) + " --data " + quote(data.string()) + " --from 8 --to 8.5 " + quote(file.string()), out.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NEAR(double(wavSamples(file).size() / 2) / 44100.0, 0.5, 0.01);
}

TEST(CaptureRun, ErrorsLeaveOneLineAndNothingBehind)
{
    Scratch out;
    const std::string file = quote((out.path / "out.mp4").string());
    {
        std::ofstream(out.path / "plain") << "a file, not a folder";
    }
    struct Case {
        const char *what;
        std::string command;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"missing data folder", quote(kProgram) + " --data " + quote((out.path / "nodata").string()) + " " + file,
         "no data folder"},
        {"data folder without the module", quote(kProgram) + " --data " + quote(out.path.string()) + " " + file,
         "has no data1.dat"},
        {"bad option", capture("--fps 0 " + file), "--fps"},
        {"unknown option", capture("--sharpen " + file), "unknown option"},
        {"unwritable output", capture(quote((out.path / "plain" / "out.mp4").string())), "cannot write"},
        {"no ffmpeg", "PATH=/nonexistent " + capture(file), "ffmpeg"},
        {"range after the demo's end", capture("--key 8 --from 20 " + quote((out.path / "late.wav").string())),
         "before --from"},
        {"a terminal by its name", capture("--format wav /dev/tty"), "it is a terminal"},
        {"--help into a full device", "{ " + quote(kProgram) + " --help >/dev/full; }",
         "cannot write to standard output"},
    };
    for (const Case &c : cases) {
        const Outcome r = run(c.command, out.path);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("tarvinox-capture: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(out.entries(), std::vector<std::string>{"plain"}) << c.what;
    }
}

// The type of whatever is at a path, for checking that nothing replaced it.
mode_t typeOf(const fs::path &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// An output that exists and is not a regular file is never replaced: WAV and MKV are streamed
// into it (a FIFO with a reader, a device, standard output), the others refuse it; a loop of
// links is refused by every format. A streamed WAV's header gives no sizes; its sound is the
// same as a WAV file's.
TEST(CaptureRun, FifosAndDevicesAreStreamedIntoOrRefusedAndNeverReplaced)
{
    Scratch out;
    const fs::path fifo = out.path / "fifo", null = out.path / "null", full = out.path / "full";
    const fs::path got = out.path / "got", loop = out.path / "loop";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("loop", loop); // a link to itself: it names nothing that can be reached
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); // as /dev/null
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0); // as /dev/full
    }
    const std::string range = "--scale 1 --from 7 --to 7.5 ";

    // The reference: the same range written to a WAV file.
    const Outcome reference = run(capture(range + "reference.wav"), out.path);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::string referenceSound = readFile(out.path / "reference.wav").substr(44);
    fs::remove(out.path / "reference.wav");

    struct Case {
        const char *what;
        bool needsRoot;
        std::string command;
        const char *message; // null: succeeds
        const char *format;  // what the reader got: "wav", "mkv" or nothing to check
    };
    // A reader for the FIFO: it stops by itself should the capture never open the FIFO.
    const std::string reader = "timeout 60 cat " + quote(fifo.string()) + " >" + quote(got.string()) + " & ";
    const std::vector<Case> cases = {
        {"WAV into a FIFO", false, "{ " + reader + capture(range + "--format wav fifo") + "; s=$?; wait; exit $s; }",
         nullptr, "wav"},
        {"MKV into a FIFO", false, "{ " + reader + capture(range + "--format mkv fifo") + "; s=$?; wait; exit $s; }",
         nullptr, "mkv"},
        {"WAV to standard output", false, "{ " + capture(range + "--format wav - >" + quote(got.string())) + "; }",
         nullptr, "wav"},
        {"MP4 into a FIFO", false, capture(range + "--format mp4 fifo"), "it is a FIFO", nullptr},
        {"MP4 to standard output", false, capture(range + "--format mp4 - >/dev/null"), "standard output", nullptr},
        {"WAV into a device", true, capture(range + "--format wav null"), nullptr, nullptr},
        {"MKV into a device", true, capture(range + "--format mkv null"), nullptr, nullptr},
        {"MP4 into a device", true, capture(range + "--format mp4 null"), "it is a character device", nullptr},
        {"PNG frames into a device", true, capture(range + "--format png null"), "null", nullptr},
        {"WAV into a full device", true, capture(range + "--format wav full"), "No space left", nullptr},
        {"WAV into a loop of links", false, capture(range + "--format wav loop"), "cannot be resolved", nullptr},
        {"MP4 into a loop of links", false, capture(range + "--format mp4 loop"), "cannot be resolved", nullptr},
        {"MP4 inside a loop of links", false, capture(range + "--format mp4 loop/out.mp4"), "cannot be resolved",
         nullptr},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue; // device nodes can only be made as root
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.command, out.path);
        if (c.message) {
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(typeOf(fifo), S_IFIFO);
        EXPECT_EQ(typeOf(loop), S_IFLNK);
        if (root) {
            EXPECT_EQ(typeOf(null), S_IFCHR);
            EXPECT_EQ(typeOf(full), S_IFCHR);
        }
        if (c.format && std::string(c.format) == "wav") {
            const std::string bytes = readFile(got);
            ASSERT_GE(bytes.size(), 44u);
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\xFF'));
            EXPECT_EQ(bytes.substr(40, 4), std::string(4, '\xFF'));
            EXPECT_TRUE(bytes.substr(44) == referenceSound) << "the streamed sound differs";
        } else if (c.format) {
            EXPECT_EQ(probe(got, "v:0", "stream=codec_name,width,height"), "ffv1\n320\n240");
            EXPECT_EQ(probe(got, "a:0", "stream=codec_name"), "flac");
        }
        fs::remove(got);
        // Nothing left beside the outputs, and no scratch folder of this run in /tmp.
        std::vector<std::string> entries = out.entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, root ? (std::vector<std::string>{"fifo", "full", "loop", "null"})
                                : (std::vector<std::string>{"fifo", "loop"}));
    }

    // A regular file is still replaced whole, by a rename: a new file, not the old one rewritten.
    const fs::path plain = out.path / "plain.wav";
    {
        std::ofstream(plain) << "an older file";
    }
    struct stat before {};
    ASSERT_EQ(::stat(plain.c_str(), &before), 0);
    const Outcome r = run(capture(range + quote(plain.string())), out.path);
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat(plain.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_TRUE(readFile(plain).substr(44) == referenceSound);
}

// A data folder of the build's images and a module of its own.
struct ModuleData {
    Scratch folder;
    explicit ModuleData(const std::vector<std::uint8_t> &module)
    {
        fs::create_directory(folder.path / "data");
        for (int n = 1; n <= 28; ++n) {
            const std::string name = "data" + std::to_string(n) + ".dat";
            fs::create_symlink(kBuild / "data" / name, folder.path / "data" / name);
        }
        std::ofstream(folder.path / "data" / "data29.dat", std::ios::binary)
            .write(reinterpret_cast<const char *>(module.data()), std::streamsize(module.size()));
    }
};

// A demo that no marker ends: once its music has run out (or did not load) an open-ended
// capture stops with the reason, and leaves nothing; --to and --key still capture it. --data
// also takes the folder that holds data/.
TEST(CaptureRun, ADemoThatCannotEndStopsTheCaptureWithTheReason)
{
    const ModuleData silent(makeSilentModule()); // 7.68 s of music, no notes
    const ModuleData garbage(std::vector<std::uint8_t>(6000, 0x5A));
    Scratch out;
    struct Case {
        const char *what;
        const ModuleData &data;
        std::string args;
        const char *message; // null: succeeds
        double seconds;      // the length of the sound written
    };
    const std::vector<Case> cases = {
        // The music starts at 7 s and ends 7.68 s later.
        {"music that strikes nothing", silent, "", "the soundtrack ended at 0:14.7 without ending scene 1", 0.0},
        {"music that did not load", garbage, "", "the soundtrack did not load, so scene 1 never ends", 0.0},
        {"a range of it", silent, "--from 14 --to 20 ", nullptr, 6.0},
        {"a key ending it", garbage, "--key 12 ", nullptr, 12.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = out.path / "out.wav";
        const Outcome r =
            run(quote(kProgram) + " --data " + quote(c.data.folder.path.string()) + " " + c.args + quote(file.string()),
                out.path);
        if (c.message) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(out.entries(), std::vector<std::string>{});
        } else {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NEAR(double(wavSamples(file).size() / 2) / 44100.0, c.seconds, 0.2);
            fs::remove(file);
        }
    }
}

// What captures killed with SIGKILL left behind (scratch files beside the output, a scratch
// folder in the temporary folder) is removed by the next capture, once their process is gone;
// a live capture's files, and names that only look alike, stay.
TEST(CaptureRun, LeftoversOfKilledCapturesAreRemoved)
{
    Scratch out, temp, elsewhere;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), live = std::to_string(::getpid());
    auto touch = [](const fs::path &path) { std::ofstream(path) << "x"; };
    touch(out.path / (".a.wav.capture-" + dead + ".part"));
    touch(out.path / (".b.mp4.capture-" + dead + ".video"));
    touch(out.path / (".b.mp4.capture-" + dead + ".log"));
    fs::create_directory(out.path / (".frames.capture-" + dead + ".part"));
    touch(out.path / (".frames.capture-" + dead + ".part") / "frame_000000.png");
    touch(out.path / (".c.wav.capture-" + live + ".part"));
    touch(out.path / ("notes.capture-" + dead + ".part"));
    touch(out.path / (".d.capture-" + dead + ".txt"));
    const fs::path leftover = temp.path / ("tarvinox-capture-" + dead + "-Ab12Cd");
    fs::create_directory(leftover);
    touch(elsewhere.path / "kept");
    fs::create_directory_symlink(elsewhere.path, leftover / "data"); // removed, its target not
    fs::create_directory(temp.path / ("tarvinox-capture-" + live + "-Ab12Cd"));

    const Outcome r = run("TMPDIR=" + quote(temp.path.string()) + " " + capture("--to 7.2 out.wav"), out.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> entries = out.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".c.wav.capture-" + live + ".part", ".d.capture-" + dead + ".txt",
                                                 "notes.capture-" + dead + ".part", "out.wav"}));
    EXPECT_EQ(temp.entries(), std::vector<std::string>{"tarvinox-capture-" + live + "-Ab12Cd"});
    EXPECT_TRUE(fs::exists(elsewhere.path / "kept"));
}

// An interrupt while the frames of the loading hold are written (here slow: PNG at scale 8)
// stops the writing at once: no more than the frame in hand is written after it.
TEST(CaptureRun, AnInterruptStopsTheLoadingFramesAtOnce)
{
    Scratch out;
    const std::string command = capture("--scale 8 frames/");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(out.path.c_str()) != 0)
            ::_exit(127);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    auto frames = [&] {
        std::size_t count = 0;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(out.path, error))
            if (entry.is_directory(error))
                for (const auto &frame : fs::directory_iterator(entry.path(), error)) {
                    (void)frame;
                    ++count;
                }
        return count;
    };
    // Wait for the hold's first frames, then interrupt.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && frames() < 3; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        ::usleep(10000);
    }
    ASSERT_FALSE(ended) << "the capture ended before its third frame";
    const std::size_t atInterrupt = frames();
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    std::size_t most = atInterrupt;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        most = std::max(most, frames());
        ::usleep(2000);
    }
    EXPECT_LE(most, atInterrupt + 2);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(out.entries(), std::vector<std::string>{});
}

// A video that fills the disk names the cause, though the disk has no room left for ffmpeg's
// own messages either. Needs a small file system of its own: mounting one takes root.
TEST(CaptureRun, AFullDiskIsNamedAsTheCause)
{
    Scratch out;
    const fs::path disk = out.path / "disk";
    fs::create_directory(disk);
    if (std::system(("mount -t tmpfs -o size=1M tmpfs " + quote(disk.string()) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const Outcome r = run(capture("--scale 1 --from 7 --to 9 " + quote((disk / "video.mkv").string())), out.path);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(disk))
        left.push_back(entry.path().filename().string());
    std::system(("umount " + quote(disk.string())).c_str());
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_EQ(left, std::vector<std::string>{});
}

// A capture started with SIGINT ignored (a background job of a script) keeps ignoring it and
// runs to its end.
TEST(CaptureRun, AnIgnoredInterruptStaysIgnored)
{
    Scratch out;
    const std::string command = capture("--to 60 sound.wav");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(out.path.c_str()) != 0)
            ::_exit(127);
        std::signal(SIGINT, SIG_IGN);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Interrupt once the capture has begun to write.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && out.entries().empty(); ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        ::usleep(1000);
    }
    ASSERT_FALSE(ended) << "the capture ended before it wrote";
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out.entries(), std::vector<std::string>{"sound.wav"});
}

TEST(CaptureRun, HelpExplainsTheOptions)
{
    Scratch here;
    const Outcome r = run(quote(kProgram) + " --help", here.path);
    EXPECT_EQ(r.status, 0);
    for (const char *option : {"--fps", "--scale", "--from", "--to", "--key", "--data", ".mp4", ".mkv", ".wav"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace
