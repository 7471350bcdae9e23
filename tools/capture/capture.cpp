// The capture run: checks, a scratch working folder, the offline session, the writers, and
// the output moved into place only once it is complete (or streamed into a FIFO or device).
#include "capture.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/offline/offline.h"
#include "shell/datapath.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "timeline.h"
#include "writers.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

constexpr int kDataFiles = 29;
constexpr double kLoadingHold = 7.0;  // seconds of image 1 before the music starts
constexpr int kFadeOutFrames = 30;    // frames after the music's last marker
// Once the music has run out, the demo can only end on a marker that already came: within
// the longest transition (30 frames) and a frame. A demo still in a scene this long after,
// in both seconds and frames, waits for a key that no open-ended capture gives it.
constexpr double kStuckSeconds = 3.0;
constexpr std::int64_t kStuckPresents = 64;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

// SIGINT and SIGTERM end the run cleanly; SIGPIPE becomes a failed write. Restored on exit.
class SignalScope {
public:
    SignalScope()
    {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
        // A signal that was ignored (SIGINT in a background job) stays ignored.
        if (oldInt_.sa_handler == SIG_IGN)
            sigaction(SIGINT, &oldInt_, nullptr);
        if (oldTerm_.sa_handler == SIG_IGN)
            sigaction(SIGTERM, &oldTerm_, nullptr);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &oldPipe_);
    }
    ~SignalScope()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGPIPE, &oldPipe_, nullptr);
    }

private:
    struct sigaction oldInt_ {}, oldTerm_ {}, oldPipe_ {};
};

// Paths removed when the run does not complete (and scratch paths removed always).
class Cleanup {
public:
    ~Cleanup()
    {
        for (const fs::path &path : paths_) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
    void add(const fs::path &path) { paths_.push_back(path); }

private:
    std::vector<fs::path> paths_;
};

// A new folder "tarvinox-capture-PID-XXXXXX" in the temporary folder; the process id in its
// name lets a later capture tell a leftover of a killed one.
fs::path makeTemporaryFolder()
{
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    std::string pattern = (temp / ("tarvinox-capture-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (error || ::mkdtemp(pattern.data()) == nullptr)
        throw Failure("cannot make a scratch folder under " + temp.string());
    return pattern;
}

// Runs the demo with `data` as its data folder: a scratch working folder holding a link
// named data, entered for the run and removed after it.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path &data)
    {
        std::error_code error;
        previous_ = fs::current_path(error);
        path_ = makeTemporaryFolder();
        fs::create_directory_symlink(data, path_ / "data", error);
        if (error || ::chdir(path_.c_str()) != 0) {
            fs::remove_all(path_, error);
            throw Failure("cannot prepare the scratch folder " + path_.string());
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!previous_.empty())
            fs::current_path(previous_, ignored);
        fs::remove_all(path_, ignored);
    }

private:
    fs::path previous_;
    fs::path path_;
};

// The process id a capture's scratch name carries, or empty. Beside an output (temporary:
// false): ".NAME.capture-PID.part", ".video", ".wav" or ".log"; in the temporary folder:
// "tarvinox-capture-PID-XXXXXX".
std::string scratchOwner(const std::string &name, bool temporary)
{
    std::string digits;
    if (temporary) {
        const std::string head = "tarvinox-capture-";
        const auto dash = name.find('-', head.size());
        if (name.rfind(head, 0) != 0 || dash == std::string::npos)
            return {};
        digits = name.substr(head.size(), dash - head.size());
    } else {
        const std::string mark = ".capture-";
        const auto at = name.rfind(mark);
        if (name.empty() || name[0] != '.' || at == std::string::npos || at == 0)
            return {};
        const auto dot = name.find('.', at + mark.size());
        if (dot == std::string::npos)
            return {};
        const std::string ending = name.substr(dot + 1);
        if (ending != "part" && ending != "video" && ending != "wav" && ending != "log")
            return {};
        digits = name.substr(at + mark.size(), dot - at - mark.size());
    }
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return digits;
}

// Removes the scratch files and folders that captures killed before they could clean up
// left in `folder`: only this user's, and only those whose process is gone (one that
// cannot be signalled, another user's, counts as alive).
void removeLeftovers(const fs::path &folder, bool temporary)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    for (const fs::directory_entry &entry : it) {
        const std::string name = entry.path().filename().string();
        const std::string owner = scratchOwner(name, temporary);
        if (owner.empty())
            continue;
        const pid_t pid = pid_t(std::stol(owner));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || info.st_uid != ::geteuid())
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

// The folder holding data1.dat ... data29.dat: `dir` itself, or its data/ folder when that
// holds data1.dat instead.
fs::path findDataFolder(const std::string &dir)
{
    std::error_code error;
    fs::path path = fs::absolute(dir, error);
    if (error || !fs::is_directory(path, error))
        throw Failure("no data folder at '" + dir +
                      "': give --data the folder holding data1.dat ... data29.dat, or the one holding data/");
    path = givenDataFolder(path);
    for (int n = 1; n <= kDataFiles; ++n) {
        const std::string name = "data" + std::to_string(n) + ".dat";
        const fs::path file = path / name;
        if (!fs::exists(file, error))
            throw Failure("the data folder '" + path.string() + "' has no " + name);
        if (!fs::is_regular_file(file, error))
            throw Failure("'" + file.string() + "' is not a regular file");
    }
    return path;
}

std::string clockText(double seconds)
{
    if (seconds < 0.0)
        seconds = 0.0;
    const int tenths = int(seconds * 10.0 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return text;
}

// The progress bar on standard error: the scene, the video time, the rate, the time left.
// On a terminal it redraws one line; elsewhere it writes a line a second.
class Progress {
public:
    Progress(bool enabled, double totalSeconds, bool totalKnown)
        : enabled_(enabled), terminal_(::isatty(2) != 0), total_(totalSeconds), known_(totalKnown)
    {
    }

    // known: the total is exact, not an estimate from the song's length.
    void setTotal(double seconds, bool known)
    {
        total_ = seconds;
        known_ = known;
    }

    void update(std::int64_t frame, int scene, int fps, bool force = false)
    {
        if (!enabled_)
            return;
        const auto now = Clock::now();
        const auto every = terminal_ ? std::chrono::milliseconds(200) : std::chrono::milliseconds(1000);
        if (!started_) {
            started_ = true;
            shown_ = now;
            shownFrame_ = frame;
            return;
        }
        if (!force && now - shown_ < every)
            return;
        // The rate of video frames, smoothed over the last few updates.
        const double wall = std::chrono::duration<double>(now - shown_).count();
        if (wall > 0.0) {
            const double rate = double(frame - shownFrame_) / wall;
            rate_ = rate_ > 0.0 ? 0.7 * rate_ + 0.3 * rate : rate;
        }
        shown_ = now;
        shownFrame_ = frame;
        const double video = double(frame) / fps;
        const double total = std::max(total_, video);
        const double fraction = total > 0.0 ? video / total : 0.0;
        constexpr int kWidth = 24;
        const int filled = std::min(kWidth, int(fraction * kWidth));
        const std::string bar = std::string(std::size_t(filled), '#') + std::string(std::size_t(kWidth - filled), '-');
        const double left = rate_ > 0.0 ? (total - video) * fps / rate_ : 0.0;
        const std::string sceneText = scene == 0 ? "loading" : scene > 9 ? "fade-out" : "scene " + std::to_string(scene);
        std::fprintf(stderr, "%s%-8s %s / %s%s [%s] %5.0f fps, %s left%s", terminal_ ? "\r" : "", sceneText.c_str(),
                     clockText(video).c_str(), known_ ? "" : "~", clockText(total).c_str(), bar.c_str(), rate_,
                     clockText(left).c_str(), terminal_ ? "\x1b[K" : "\n");
        std::fflush(stderr);
        drawn_ = true;
    }

    void close()
    {
        if (drawn_ && terminal_)
            std::fputc('\n', stderr);
        drawn_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool terminal_;
    double total_;
    bool known_;
    bool started_ = false;
    Clock::time_point shown_{};
    std::int64_t shownFrame_ = 0;
    double rate_ = 0.0;
    bool drawn_ = false;
};

class NullFrameSink final : public FrameSink {
public:
    void frame(const std::uint32_t *) override {}
};

// What an existing path that is neither a regular file nor a folder is, for messages; empty
// for a regular file, a folder or nothing at all.
std::string specialKind(const fs::path &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    if (S_ISCHR(info.st_mode))
        return "a character device";
    if (S_ISBLK(info.st_mode))
        return "a block device";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    return {};
}

// True when the device at `path` is a terminal (/dev/tty, a pty, a console), whatever its name.
bool isTerminal(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return path == "/dev/tty"; // the controlling terminal, when there is none to open
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal;
}

// The output's paths. A file or folder is written under a scratch name beside the final one,
// in the same folder so that the final rename stays on one file system, and replaces what
// was there only once it is complete. A FIFO, a device or standard output is never replaced:
// WAV and MKV are streamed into it, and MKV's scratch files go to a temporary folder.
struct OutputPaths {
    fs::path final;
    bool stream = false;  // written into directly, not renamed into place
    std::string written;  // where the output is written: the part, or the stream ("-": standard output)
    fs::path part;        // the output while it is written: a file, or the PNG folder
    fs::path video;       // the video stream alone (MP4, MKV)
    fs::path wav;         // the sound (MP4, MKV: scratch; PNG: inside the folder; WAV: the output)
    fs::path log;         // ffmpeg's messages
    fs::path scratch;     // a streamed MKV's temporary folder, made by makeScratch()
};

OutputPaths planOutput(const Settings &s)
{
    const bool streamable = s.kind == OutputKind::Wav || s.kind == OutputKind::Mkv;
    OutputPaths p;
    std::error_code error;
    if (s.output == "-") {
        if (!streamable)
            throw Failure("only .wav and .mkv can be written to standard output");
        if (::isatty(1))
            throw Failure("standard output is a terminal: redirect it, or name an output file");
        p.stream = true;
        p.written = "-";
    } else {
        std::string text = s.output;
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        p.final = fs::absolute(text, error);
        if (error || p.final.filename().empty())
            throw Failure("cannot write '" + s.output + "'");
        const std::string special = specialKind(p.final);
        if (special == "a character device" && isTerminal(p.final))
            throw Failure("cannot write '" + s.output + "': it is a terminal; redirect the output, or name a file");
        if (special == "a socket" || (!special.empty() && !streamable))
            throw Failure("cannot write '" + s.output + "': it is " + special +
                          (special == "a socket" ? "" : ", and only .wav and .mkv can be streamed into one"));
        p.stream = !special.empty();
        p.written = p.final.string();
    }
    if (p.stream) {
        if (s.kind == OutputKind::Wav)
            p.wav = p.written;
        return p;
    }

    const fs::path folder = p.final.parent_path();
    if (!fs::is_directory(folder, error))
        throw Failure("cannot write '" + s.output + "': no folder " + folder.string());
    if (::access(folder.c_str(), W_OK) != 0)
        throw Failure("cannot write '" + s.output + "': the folder " + folder.string() + " is not writable");
    if (s.kind == OutputKind::Png) {
        if (fs::exists(p.final, error) && !(fs::is_directory(p.final, error) && fs::is_empty(p.final, error)))
            throw Failure("'" + s.output + "' exists already and is not an empty folder");
    } else if (fs::is_directory(p.final, error)) {
        throw Failure("cannot write '" + s.output + "': it is a folder");
    }
    const std::string stem = "." + p.final.filename().string() + ".capture-" + std::to_string(::getpid());
    p.part = folder / (stem + ".part");
    p.written = p.part.string();
    p.video = folder / (stem + ".video");
    p.wav = s.kind == OutputKind::Png ? p.part / "soundtrack.wav"
            : s.kind == OutputKind::Wav ? p.part
                                         : folder / (stem + ".wav");
    p.log = folder / (stem + ".log");
    return p;
}

// A streamed MKV's scratch files, in a temporary folder: the output's own folder may be /dev.
void makeScratch(OutputPaths &p)
{
    p.scratch = makeTemporaryFolder();
    p.video = p.scratch / "video.mkv";
    p.wav = p.scratch / "sound.wav";
    p.log = p.scratch / "ffmpeg.log";
}

// Stops the frames at an interrupt: the frames held through the loading come in one batch,
// which would otherwise keep the run busy for seconds.
class InterruptibleFrames final : public FrameSink {
public:
    explicit InterruptibleFrames(FrameSink &next) : next_(next) {}
    void frame(const std::uint32_t *pixels) override
    {
        if (interrupted)
            throw Failure("interrupted; nothing written");
        next_.frame(pixels);
    }

private:
    FrameSink &next_;
};

std::int64_t frameAt(double seconds, int fps) { return std::llround(seconds * fps); }

} // namespace

int runCapture(const Settings &s)
{
    Cleanup cleanup; // declared first: removes the scratch outputs after everything else is closed
    bool streamed = false;
    try {
        const SignalScope signals;
        const fs::path data = findDataFolder(s.dataDir);
        const bool usesFfmpeg = s.kind == OutputKind::Mp4 || s.kind == OutputKind::Mkv;
        if (usesFfmpeg && findOnPath("ffmpeg").empty())
            throw Failure("the ffmpeg program is not on PATH: install it for .mp4 and .mkv "
                          "(PNG frames and .wav need none)");
        OutputPaths out = planOutput(s);
        streamed = out.stream;
        const std::int64_t firstFrame = frameAt(s.from, s.fps);
        const std::int64_t endFrame = s.to >= 0.0 ? frameAt(s.to, s.fps) : -1;
        if (endFrame >= 0 && endFrame <= firstFrame)
            throw Failure("the range from --from to --to holds no whole frame");

        std::error_code error;
        removeLeftovers(fs::temp_directory_path(error), true);
        if (!out.stream)
            removeLeftovers(out.final.parent_path(), false);
        if (out.stream && usesFfmpeg) {
            makeScratch(out);
            cleanup.add(out.scratch);
        } else if (!out.stream) {
            cleanup.add(out.part);
            cleanup.add(out.video);
            cleanup.add(out.wav);
            cleanup.add(out.log);
        }
        if (s.kind == OutputKind::Png && !fs::create_directory(out.part, error))
            throw Failure("cannot write '" + s.output + "': cannot make the folder " + out.part.string());

        const double fadeOut = double(kFadeOutFrames) / s.fps;
        // Open-ended, the total is told once the song's length is (when the music starts).
        Progress progress(s.progress || ::isatty(2),
                          endFrame >= 0 ? double(endFrame) / s.fps : kLoadingHold + fadeOut, true);

        WavWriter wav(out.wav.string());
        NullFrameSink noFrames;
        std::unique_ptr<PngFolderWriter> pngs;
        std::unique_ptr<FfmpegVideoWriter> video;
        FrameSink *sink = &noFrames;
        if (s.kind == OutputKind::Png) {
            pngs = std::make_unique<PngFolderWriter>(out.part.string(), s.framing);
            sink = pngs.get();
        } else if (usesFfmpeg) {
            video = std::make_unique<FfmpegVideoWriter>(out.video.string(), s.kind == OutputKind::Mkv, s.fps,
                                                        s.framing, out.log.string());
            sink = video.get();
        }
        InterruptibleFrames frames(*sink);
        Timeline timeline(s.fps, firstFrame, endFrame, frames, wav);

        // The run itself. A failure inside the demo's callbacks is kept and ends the run
        // through a key press, so the demo unwinds in its own way.
        std::optional<std::string> failure;
        bool musicKnown = false;
        int scene = 0;
        std::atomic<int> playingScene{0};
        offline::Session *session = nullptr;
        auto tickNow = [&] { return std::llround(session->now() * s.fps); };
        // An open-ended capture of a demo that waits for a key after its music has run out
        // would run for ever: it stops with the reason.
        const bool openEnded = endFrame < 0 && s.keyAt < 0.0;
        std::int64_t presentsAtMusicEnd = -1;
        auto checkStuck = [&] {
            const offline::MusicProgress music = session->music();
            if (!openEnded || failure || music.endedAt < 0.0)
                return;
            if (presentsAtMusicEnd < 0)
                presentsAtMusicEnd = session->presents();
            const int now = playingScene.load(std::memory_order_relaxed);
            if (session->now() < music.endedAt + kStuckSeconds ||
                session->presents() < presentsAtMusicEnd + kStuckPresents || now < 1 || now > 9)
                return;
            failure = (music.loaded ? "the soundtrack ended at " + clockText(music.endedAt) + " without ending scene " +
                                          std::to_string(now)
                                    : std::string("the soundtrack did not load, so scene 1 never ends")) +
                      " (give --to or --key to capture up to a time)";
        };
        auto afterCallback = [&] {
            checkStuck();
            if (interrupted || failure || timeline.pastEnd() || (s.keyAt >= 0.0 && session->now() >= s.keyAt))
                session->pressKey();
        };
        offline::Options options;
        options.framePeriod = 1.0 / s.fps;
        options.recordEvents = false;
        options.keyAfterPresents = s.keyAt == 0.0 ? 0 : -1;
        options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t, double) {
            if (!failure && !timeline.pastEnd() && !interrupted) {
                try {
                    if (width != kFrameWidth || height != kFrameHeight)
                        throw WriteError("the demo presented a frame of " + std::to_string(width) + "x" +
                                         std::to_string(height));
                    timeline.present(pixels, tickNow());
                } catch (const std::exception &e) {
                    failure = e.what();
                }
            }
            if (!timeline.pastEnd())
                scene = playingScene.load(std::memory_order_relaxed);
            progress.update(timeline.nextFrame(), scene, s.fps);
            afterCallback();
        };
        options.onAudio = [&](const std::int16_t *samples, std::size_t count) {
            if (!musicKnown && endFrame < 0) {
                const double song = session->music().length;
                if (song > 0.0)
                    progress.setTotal(session->now() - options.framePeriod + song + fadeOut, false);
                musicKnown = true;
            }
            if (!failure && !timeline.pastEnd() && !interrupted) {
                try {
                    timeline.music(samples, count, tickNow());
                } catch (const std::exception &e) {
                    failure = e.what();
                }
            }
            afterCallback();
        };

        int status = 0;
        std::int64_t endTick = 0;
        {
            const ScratchFolder scratch(data);
            offline::Session live(options);
            session = &live;
            DemoSettings settings;
            settings.programName = "tarvinox-capture";
            settings.tellMissingSoundtrack = false; // a capture that cannot end says why itself
            settings.watch.sceneNumber = &playingScene;
            status = runDemo(settings);
            endTick = tickNow();
            session = nullptr;
        }
        if (interrupted)
            throw Failure("interrupted; nothing written");
        if (failure)
            throw Failure(*failure);
        if (status != 0)
            throw Failure("the demo stopped with an error");
        timeline.finish(endTick);
        progress.setTotal(double(timeline.nextFrame()) / s.fps, true);
        progress.update(timeline.nextFrame(), scene, s.fps, true);
        progress.close();
        if (timeline.framesWritten() == 0)
            throw Failure("the demo ends at " + clockText(double(endTick) / s.fps) + ", before --from");

        wav.close();
        if (video) {
            video->finish();
            muxWithFfmpeg(out.video.string(), out.wav.string(), out.written, s.kind == OutputKind::Mkv,
                          out.log.string());
        }
        if (out.stream)
            return 0;
        if (s.kind == OutputKind::Png && fs::is_directory(out.final, error))
            fs::remove(out.final, error); // an empty folder, checked above
        fs::rename(out.part, out.final, error);
        if (error)
            throw Failure("cannot write '" + s.output + "': " + error.message());
        return 0;
    } catch (const std::exception &e) {
        // An interrupt may surface as any failure (a write or an open cut short): it is named as such.
        const std::string message = !interrupted ? e.what() : streamed ? "interrupted" : "interrupted; nothing written";
        std::fprintf(stderr, "%starvinox-capture: %s\n", ::isatty(2) ? "\r\x1b[K" : "", message.c_str());
        return interrupted ? 130 : 1;
    }
}

} // namespace capture
