// The capture run: checks, the offline session on the data folder, the writers, and the output
// moved into place only once it is complete (or streamed into a FIFO or device).
#include "capture.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/config.h"
#include "common/data_files.h"
#include "platform/offline/offline.h"
#include "scenes/sequence.h"
#include "shell/datapath.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "timeline.h"
#include "writers.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

// Frames after the music's last marker: the last scene's transition.
constexpr int kFadeOutFrames = transitionFrames(kSequence.back().after);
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
    struct sigaction oldInt_ {
    }, oldTerm_{}, oldPipe_{};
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

// The data folder as the demo takes a given one (`dir`, or its data/ folder when that holds
// the data instead), checked to hold every data file before anything is written.
fs::path findData(const std::string &dir)
{
    std::error_code error;
    if (!fs::is_directory(dir, error))
        throw Failure("no data folder at '" + dir + "': give --data the folder holding " + dataFileName(1) + " ... " +
                      dataFileName(kDataFileCount) + ", or the one holding data/");
    const fs::path path = fs::absolute(findDataFolder(dir, {}, {}).folder, error);
    for (int n = 1; n <= kDataFileCount; ++n) {
        const std::string name = dataFileName(n);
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
    {}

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
        const std::string sceneText = scene == 0            ? "loading"
                                      : scene > kSceneCount ? "fade-out"
                                                            : "scene " + std::to_string(scene);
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

// Why a path cannot be followed to what it names (a loop of symbolic links, a name too long,
// a folder on the way that cannot be searched); empty when it can, or when it names nothing
// yet.
std::string unresolvable(const fs::path &path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0 && errno != ENOENT)
        return std::strerror(errno);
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
    bool stream = false; // written into directly, not renamed into place
    std::string written; // where the output is written: the part, or the stream ("-": standard output)
    fs::path part;       // the output while it is written: a file, or the PNG folder
    fs::path video;      // the video stream alone (MP4, MKV)
    fs::path wav;        // the sound (MP4, MKV: scratch; PNG: inside the folder; WAV: the output)
    fs::path log;        // ffmpeg's messages
    fs::path scratch;    // a streamed MKV's temporary folder, made by makeScratch()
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
        // Written anew, a link that leads nowhere would be replaced by a file of its own name.
        const std::string unresolved = unresolvable(p.final);
        if (!unresolved.empty())
            throw Failure("cannot write '" + s.output + "': the path cannot be resolved (" + unresolved + ")");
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
    p.wav = s.kind == OutputKind::Png   ? p.part / "soundtrack.wav"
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

// One capture. Made, it has checked the data folder, ffmpeg and the output's path; play()
// prepares the output, opens the writers, plays the demo offline into them and puts the
// output in place. Any step throws on a failure; what it had started to write is removed by
// the cleanup, which outlives the run.
class CaptureRun {
public:
    CaptureRun(const Settings &settings, Cleanup &cleanup)
        : s_(settings), cleanup_(cleanup), data_(findData(settings.dataDir)),
          usesFfmpeg_(settings.kind == OutputKind::Mp4 || settings.kind == OutputKind::Mkv),
          out_(planWithFfmpeg(settings, usesFfmpeg_)), firstFrame_(frameAt(settings.from, settings.fps)),
          endFrame_(settings.to >= 0.0 ? frameAt(settings.to, settings.fps) : -1), framePeriod_(1.0 / settings.fps),
          fadeOut_(double(kFadeOutFrames) / settings.fps), openEnded_(endFrame_ < 0 && settings.keyAt < 0.0)
    {}

    // Written straight into a FIFO, a device or standard output, not renamed into place.
    bool streamed() const { return out_.stream; }

    void play()
    {
        if (endFrame_ >= 0 && endFrame_ <= firstFrame_)
            throw Failure("the range from --from to --to holds no whole frame");
        prepareOutput();
        openWriters();
        const std::int64_t endTick = runDemoOffline();
        closeTimeline(endTick);
        putOutputInPlace();
    }

private:
    // The output's paths; ffmpeg is looked for first, as a missing one is the likelier fault.
    static OutputPaths planWithFfmpeg(const Settings &s, bool usesFfmpeg)
    {
        if (usesFfmpeg && findOnPath("ffmpeg").empty())
            throw Failure("the ffmpeg program is not on PATH: install it for .mp4 and .mkv "
                          "(PNG frames and .wav need none)");
        return planOutput(s);
    }

    // Clears killed captures' leftovers, names this run's scratch paths for removal and makes
    // the PNG folder.
    void prepareOutput()
    {
        std::error_code error;
        removeLeftovers(fs::temp_directory_path(error), true);
        if (!out_.stream)
            removeLeftovers(out_.final.parent_path(), false);
        if (out_.stream && usesFfmpeg_) {
            makeScratch(out_);
            cleanup_.add(out_.scratch);
        } else if (!out_.stream) {
            cleanup_.add(out_.part);
            cleanup_.add(out_.video);
            cleanup_.add(out_.wav);
            cleanup_.add(out_.log);
        }
        if (s_.kind == OutputKind::Png && !fs::create_directory(out_.part, error))
            throw Failure("cannot write '" + s_.output + "': cannot make the folder " + out_.part.string());
    }

    // The progress bar, the sound's writer, the frames' writer (PNG files, a video stream, or
    // none for a WAV) and the timeline that feeds them.
    void openWriters()
    {
        // Open-ended, the total is told once the song's length is (when the music starts).
        progress_.emplace(s_.progress || ::isatty(2),
                          endFrame_ >= 0 ? double(endFrame_) / s_.fps : kTitleCardSeconds + fadeOut_, true);
        wav_.emplace(out_.wav.string());
        FrameSink *sink = &noFrames_;
        if (s_.kind == OutputKind::Png) {
            pngs_ = std::make_unique<PngFolderWriter>(out_.part.string(), s_.framing);
            sink = pngs_.get();
        } else if (usesFfmpeg_) {
            video_ = std::make_unique<FfmpegVideoWriter>(out_.video.string(), s_.kind == OutputKind::Mkv, s_.fps,
                                                         s_.framing, out_.log.string());
            sink = video_.get();
        }
        frames_.emplace(*sink);
        timeline_.emplace(s_.fps, firstFrame_, endFrame_, *frames_, *wav_);
    }

    // The demo from start-up to shutdown, on the data folder, against the virtual clock. A failure inside its callbacks is kept and ends the run through a key press, so
    // the demo unwinds in its own way. Returns the clock's tick at the end.
    std::int64_t runDemoOffline()
    {
        offline::Options options;
        options.framePeriod = framePeriod_;
        options.recordEvents = false;
        options.keyAfterPresents = s_.keyAt == 0.0 ? 0 : -1;
        options.onPresent = [this](const std::uint32_t *pixels, int width, int height, std::int64_t, double) {
            onPresent(pixels, width, height);
        };
        options.onAudio = [this](const std::int16_t *samples, std::size_t count) { onAudio(samples, count); };

        int status = 0;
        std::int64_t endTick = 0;
        {
            offline::Session live(options);
            session_ = &live;
            DemoSettings settings;
            settings.dataFolder = data_.string();
            settings.programName = "tarvinox-capture";
            settings.tellMissingSoundtrack = false; // a capture that cannot end says why itself
            settings.watch.sceneNumber = &playingScene_;
            status = runDemo(settings);
            endTick = tickNow();
            session_ = nullptr;
        }
        if (interrupted)
            throw Failure("interrupted; nothing written");
        if (failure_)
            throw Failure(*failure_);
        if (status != 0)
            throw Failure("the demo stopped with an error");
        return endTick;
    }

    void onPresent(const std::uint32_t *pixels, int width, int height)
    {
        keepFailure([&] {
            if (width != kFrameWidth || height != kFrameHeight)
                throw WriteError("the demo presented a frame of " + std::to_string(width) + "x" +
                                 std::to_string(height));
            timeline_->present(pixels, tickNow());
        });
        if (!timeline_->pastEnd())
            scene_ = playingScene_.load(std::memory_order_relaxed);
        progress_->update(timeline_->nextFrame(), scene_, s_.fps);
        afterCallback();
    }

    void onAudio(const std::int16_t *samples, std::size_t count)
    {
        if (!musicKnown_ && endFrame_ < 0) {
            const double song = session_->music().length;
            if (song > 0.0)
                progress_->setTotal(session_->now() - framePeriod_ + song + fadeOut_, false);
            musicKnown_ = true;
        }
        keepFailure([&] { timeline_->music(samples, count, tickNow()); });
        afterCallback();
    }

    // Hands the timeline what a callback brought while the run goes on; a failure is kept.
    template <typename Write>
    void keepFailure(Write write)
    {
        if (failure_ || timeline_->pastEnd() || interrupted)
            return;
        try {
            write();
        } catch (const std::exception &e) {
            failure_ = e.what();
        }
    }

    // Ends the demo with a key press once the run has failed, was interrupted, has every frame
    // of its range, or has reached --key.
    void afterCallback()
    {
        checkStuck();
        if (interrupted || failure_ || timeline_->pastEnd() || (s_.keyAt >= 0.0 && session_->now() >= s_.keyAt))
            session_->pressKey();
    }

    // An open-ended capture of a demo that waits for a key after its music has run out would
    // run for ever: it stops with the reason.
    void checkStuck()
    {
        const offline::MusicProgress music = session_->music();
        if (!openEnded_ || failure_ || music.endedAt < 0.0)
            return;
        if (presentsAtMusicEnd_ < 0)
            presentsAtMusicEnd_ = session_->presents();
        const int now = playingScene_.load(std::memory_order_relaxed);
        if (session_->now() < music.endedAt + kStuckSeconds ||
            session_->presents() < presentsAtMusicEnd_ + kStuckPresents || now < 1 || now > kSceneCount)
            return;
        failure_ = (music.loaded ? "the soundtrack ended at " + clockText(music.endedAt) + " without ending scene " +
                                       std::to_string(now)
                                 : std::string("the soundtrack did not load, so scene 1 never ends")) +
                   " (give --to or --key to capture up to a time)";
    }

    std::int64_t tickNow() const { return std::llround(session_->now() * s_.fps); }

    // Holds the last picture and evens out the sound to the end of the range, and shows the
    // finished bar.
    void closeTimeline(std::int64_t endTick)
    {
        timeline_->finish(endTick);
        progress_->setTotal(double(timeline_->nextFrame()) / s_.fps, true);
        progress_->update(timeline_->nextFrame(), scene_, s_.fps, true);
        progress_->close();
        if (timeline_->framesWritten() == 0)
            throw Failure("the demo ends at " + clockText(double(endTick) / s_.fps) + ", before --from");
    }

    // Closes the writers, muxes a video with its sound, and renames a file or folder output
    // into place.
    void putOutputInPlace()
    {
        wav_->close();
        if (video_) {
            video_->finish();
            muxWithFfmpeg(out_.video.string(), out_.wav.string(), out_.written, s_.kind == OutputKind::Mkv,
                          out_.log.string());
        }
        if (out_.stream)
            return;
        std::error_code error;
        if (s_.kind == OutputKind::Png && fs::is_directory(out_.final, error))
            fs::remove(out_.final, error); // an empty folder, checked by planOutput
        fs::rename(out_.part, out_.final, error);
        if (error)
            throw Failure("cannot write '" + s_.output + "': " + error.message());
    }

    const Settings &s_;
    Cleanup &cleanup_;
    const fs::path data_;
    const bool usesFfmpeg_;
    OutputPaths out_;
    const std::int64_t firstFrame_;
    const std::int64_t endFrame_; // negative: open-ended
    const double framePeriod_;
    const double fadeOut_;
    const bool openEnded_; // no --to and no --key: the demo's own end ends the run

    // The writers, opened by openWriters() and closed in the reverse order.
    std::optional<Progress> progress_;
    std::optional<WavWriter> wav_;
    NullFrameSink noFrames_;
    std::unique_ptr<PngFolderWriter> pngs_;
    std::unique_ptr<FfmpegVideoWriter> video_;
    std::optional<InterruptibleFrames> frames_;
    std::optional<Timeline> timeline_;

    // The run itself, as its callbacks see it.
    offline::Session *session_ = nullptr; // while the demo runs
    std::atomic<int> playingScene_{0};    // the sequence's step, written by the demo
    int scene_ = 0;                       // the step the progress bar shows
    bool musicKnown_ = false;             // the progress bar's total was told from the song
    std::int64_t presentsAtMusicEnd_ = -1;
    std::optional<std::string> failure_;
};

} // namespace

int runCapture(const Settings &s)
{
    Cleanup cleanup; // declared first: removes the scratch outputs after everything else is closed
    bool streamed = false;
    try {
        const SignalScope signals;
        CaptureRun run(s, cleanup);
        streamed = run.streamed();
        run.play();
        return 0;
    } catch (const std::exception &e) {
        // An interrupt may surface as any failure (a write or an open cut short): it is named as such.
        const std::string message = !interrupted ? e.what() : streamed ? "interrupted" : "interrupted; nothing written";
        std::fprintf(stderr, "%starvinox-capture: %s\n", ::isatty(2) ? "\r\x1b[K" : "", message.c_str());
        return interrupted ? 130 : 1;
    }
}

} // namespace capture
