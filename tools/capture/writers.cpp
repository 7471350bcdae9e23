// The capture's writers: WAV, PNG frames, and the ffmpeg program fed through a pipe.
#include "writers.h"

#include "image_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

// Puts the capture's frames and sound into files or streams. WavWriter rewrites its header in
// close() for a regular file; for a stream it holds back the newest sound so that truncate() can
// still drop it. PngFolderWriter writes one numbered file per frame. FfmpegVideoWriter pipes raw
// frames into a Process, whose finish() ends the input and collects the child's status, and
// muxWithFfmpeg() joins video and sound in another child. Errors are thrown as WriteError.
extern char **environ;

namespace capture {

namespace fs = std::filesystem;

namespace {

// The message comes from errno, so call this before another library call can change it.
std::string systemError(const std::string &what) { return what + ": " + std::strerror(errno); }

// The lowest byte goes first: 44100, which is 0xAC44, is stored in four bytes as 44 AC 00 00.
void putLe(std::uint8_t *at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

// The last non-empty line of a text file, for reporting a child's failure.
std::string lastLine(const std::string &path)
{
    // A log that cannot be opened yields an empty string, which Process::finish() takes as no
    // reason given.
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    return last;
}

} // namespace

// ---------------------------------------------------------------- WAV

namespace {

// The 44-byte header of a WAV file holding `dataBytes` bytes of sound; unknown: sizes 0xFFFFFFFF.
std::array<std::uint8_t, 44> wavHeader(std::uint64_t dataBytes, bool unknown)
{
    std::array<std::uint8_t, 44> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36: one second of sound
    // is 176400 bytes and gives 176436.
    putLe(&h[4], unknown ? 0xFFFFFFFFu : std::uint32_t(36 + dataBytes), 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLe(&h[16], 16, 4); // format chunk size
    putLe(&h[20], 1, 2);  // PCM
    putLe(&h[22], 2, 2);  // channels
    putLe(&h[24], kSampleRate, 4);
    putLe(&h[28], kSampleRate * 4, 4); // bytes per second
    putLe(&h[32], 4, 2);               // bytes per frame
    putLe(&h[34], 16, 2);              // bits per sample
    std::memcpy(&h[36], "data", 4);
    putLe(&h[40], unknown ? 0xFFFFFFFFu : std::uint32_t(dataBytes), 4);
    return h;
}

} // namespace

WavWriter::WavWriter(const std::string &path) : path_(path == "-" ? "standard output" : path), silence_(4096 * 2, 0)
{
    if (path == "-") {
        // The duplicate lets fclose() end this stream without closing the program's own descriptor
        // 1.
        const int fd = ::dup(STDOUT_FILENO);
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file_ && fd >= 0)
            ::close(fd);
    } else {
        file_ = std::fopen(path.c_str(), "wb");
    }
    if (!file_)
        throw WriteError(systemError("cannot write '" + path_ + "'"));
    struct stat info {};
    // A stream is never sought in. Standard output counts as one even when it is redirected to a
    // regular file, and so does anything fstat() cannot describe.
    stream_ = path == "-" || ::fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode);
    // In a regular file this header only reserves the space, with a length of 0 until close()
    // fills in the real one.
    const std::array<std::uint8_t, 44> header = wavHeader(0, stream_);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        throw WriteError(systemError("cannot write '" + path_ + "'"));
}

WavWriter::~WavWriter()
{
    if (file_)
        std::fclose(file_);
}

void WavWriter::put(const std::int16_t *samples, std::size_t frames)
{
    // The data is little-endian 16-bit, as the samples are in memory on this machine.
    if (frames > 0 && std::fwrite(samples, 4, frames, file_) != frames)
        throw WriteError(systemError("cannot write '" + path_ + "'"));
}

void WavWriter::write(const std::int16_t *samples, std::size_t frames)
{
    while (frames > 0) {
        // Silence is sent in pieces of at most 4096 sample pairs, the size of the zeroed buffer;
        // real samples go in one piece.
        const std::size_t n = samples ? frames : std::min<std::size_t>(frames, silence_.size() / 2);
        const std::int16_t *from = samples ? samples : silence_.data();
        if (stream_) {
            held_.insert(held_.end(), from, from + n * 2);
            // Sound leaves only when twice kHeldBack has gathered, and then down to the newest
            // kHeldBack. That much thus stays available to truncate(), and the costly erase at the
            // front does not happen on each write.
            if (held_.size() / 2 >= 2 * kHeldBack) {
                const std::size_t out = held_.size() / 2 - kHeldBack;
                put(held_.data(), out);
                held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(out * 2));
            }
        } else {
            put(from, n);
        }
        frames_ += n;
        frames -= n;
        if (samples)
            samples += n * 2;
    }
}

void WavWriter::truncate(std::uint64_t frames)
{
    if (frames >= frames_)
        return;
    if (stream_) {
        const std::uint64_t drop = frames_ - frames;
        // What has left held_ is beyond recall, so a longer cut is an error.
        if (drop > held_.size() / 2)
            throw WriteError("cannot cut the sound already streamed into " + path_);
        held_.resize(held_.size() - std::size_t(drop) * 2);
        frames_ = frames;
        return;
    }
    frames_ = frames;
    // The flush must come first, because ftruncate() works on the descriptor and buffered sound
    // would otherwise land after the cut. The seek then puts later writes at the new end. Keeping
    // 44100 pairs leaves 44 + 176400 bytes.
    if (std::fflush(file_) != 0 || ::ftruncate(fileno(file_), off_t(44 + frames * 4)) != 0 ||
        std::fseek(file_, 0, SEEK_END) != 0)
        throw WriteError(systemError("cannot write '" + path_ + "'"));
}

void WavWriter::close()
{
    // A second call does nothing.
    if (!file_)
        return;
    bool ok = true;
    if (stream_) {
        // The header said "unknown" from the start: only the held sound is left to write.
        ok = std::fwrite(held_.data(), 4, held_.size() / 2, file_) == held_.size() / 2;
        held_.clear();
    } else {
        const std::uint64_t dataBytes = frames_ * 4;
        // The header's 32-bit size field has to hold 36 more than the data, which limits the sound
        // to about 6.7 hours. The file is still open at this throw and is closed by the
        // destructor.
        if (dataBytes > 0xFFFFFFFFull - 36)
            throw WriteError("the sound is too long for a WAV file");
        const std::array<std::uint8_t, 44> h = wavHeader(dataBytes, false);
        ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size();
    }
    // fclose() writes out what is still buffered, so its failure means lost sound. file_ is
    // cleared before any throw to keep the destructor from closing it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok || !closed)
        throw WriteError(systemError("cannot write '" + path_ + "'"));
}

// ---------------------------------------------------------------- PNG

PngFolderWriter::PngFolderWriter(std::string folder, const Framing &framing)
    : folder_(std::move(folder)), framing_(framing)
{}

void PngFolderWriter::frame(const std::uint32_t *pixels)
{
    const std::uint32_t *source = pixels;
    // A 320x240 frame is encoded straight from the caller's pixels, without a copy.
    if (framing_.width != kFrameWidth || framing_.height != kFrameHeight) {
        frameInto(pixels, framing_, scaled_);
        source = scaled_.data();
    }
    const std::vector<std::uint8_t> png = imagefiles::encodePng(source, framing_.width, framing_.height);
    char name[32];
    // The number is padded to six digits and simply grows wider beyond 999999.
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(count_));
    const std::string path = folder_ + name;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw WriteError(systemError("cannot write '" + path + "'"));
    const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (std::fclose(file) != 0 || !ok)
        throw WriteError(systemError("cannot write '" + path + "'"));
    ++count_;
}

// ---------------------------------------------------------------- processes

std::string findOnPath(const std::string &program)
{
    // A name with a slash is taken as a path and not searched for, as a shell would do.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The comparison includes the size itself so that an empty last entry, as in /usr/bin: with
    // its trailing colon, is still visited. An empty entry means the current directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        // Directories can pass the X_OK test too, so the regular-file test is needed.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

Process::Process(const std::vector<std::string> &argv, const std::string &logPath, bool feed, bool passOutput)
    : logPath_(logPath)
{
    const std::string program = findOnPath(argv.at(0));
    if (program.empty())
        throw WriteError("cannot find the program '" + argv[0] + "' on PATH");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (feed) {
        // Close-on-exec keeps the write end out of the child. If the child held it as well,
        // closing ours would never show it the end of its input. The copy made on descriptor 0
        // does not inherit the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw WriteError(systemError("cannot start " + argv[0]));
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    } else {
        // A child that is not fed gets an empty input, so it cannot read from the user's terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (!passOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char *> args;
    // The pointers refer to the strings in argv, which outlive the spawn call.
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // The capture ignores SIGPIPE to see a dead reader as a failed write; the child must not.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, so both are set back to their default action
    // explicitly.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the read end closed, a write fails once the child is gone; otherwise it
    // could block for ever on a full pipe.
    if (feed)
        ::close(fds[0]);
    if (failed != 0) {
        if (feed)
            ::close(fds[1]);
        pid_ = -1;
        // posix_spawn() returns its error instead of setting errno, which systemError() reads.
        errno = failed;
        throw WriteError(systemError("cannot start " + argv[0]));
    }
    pipe_ = feed ? fds[1] : -1;
}

Process::~Process()
{
    if (pipe_ >= 0)
        ::close(pipe_);
    // After finish() pid_ is -1, so this reaches only a child that was abandoned, for instance
    // when an exception unwinds. The wait removes the killed process from the process table.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void Process::feed(const void *bytes, std::size_t size)
{
    const auto *at = static_cast<const std::uint8_t *>(bytes);
    // A pipe may take only part of a frame at once, so the rest is offered again.
    while (size > 0) {
        const ssize_t n = ::write(pipe_, at, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The child stopped reading: it has failed; finish() tells why.
            finish("ffmpeg");
            // Reached only when the child had exited with status 0, since finish() throws for
            // other endings.
            throw WriteError("ffmpeg stopped reading frames");
        }
        at += n;
        size -= std::size_t(n);
    }
}

void Process::finish(const std::string &what)
{
    // Closing the pipe is what tells the child that its input is complete. Waiting first would
    // leave both processes waiting for each other.
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    if (pid_ <= 0)
        return;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            pid_ = -1;
            throw WriteError(systemError(what + " could not be waited for"));
        }
    }
    // Cleared before the possible throw below: the process has been collected and its number may
    // be reused, so the destructor must not signal it.
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string reason = lastLine(logPath_);
        // A full disk leaves no room for the child's own messages either: say so.
        const std::string folder = fs::path(logPath_).parent_path().string();
        struct statvfs space {};
        if (reason.empty() && ::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
            reason = std::string(std::strerror(ENOSPC)) + " in " + folder;
        if (reason.empty())
            reason = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "killed by a signal";
        throw WriteError(what + " failed: " + reason);
    }
}

// ---------------------------------------------------------------- ffmpeg

namespace {

// ffmpeg scales a whole multiple itself, from the 320x240 frames; any other framing comes
// framed from frameInto, so that the video shows the same pixels as PNG frames would.
bool ffmpegScales(const Framing &framing)
{
    // A 640x480 picture without bars is 2 by 2 and left to ffmpeg; 1440x1080 leaves a remainder of
    // 160 in width and is framed here.
    return !framing.bars() && framing.pictureWidth % kFrameWidth == 0 &&
           framing.pictureWidth / kFrameWidth == framing.pictureHeight / kFrameHeight;
}

std::vector<std::string> videoArguments(const std::string &path, bool lossless, int fps, const Framing &framing)
{
    const bool scales = ffmpegScales(framing);
    // Raw video carries no frame boundaries, so this size must match exactly what frame() feeds;
    // both follow ffmpegScales().
    const std::string size = scales ? std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight)
                                    : std::to_string(framing.width) + "x" + std::to_string(framing.height);
    // A 0x00RRGGBB pixel lies in little-endian memory as blue, green, red, zero, which is bgr0.
    // The final - makes ffmpeg read standard input.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel",         "error", "-y",
                                     "-f",     "rawvideo",     "-pix_fmt",          "bgr0",  "-s",
                                     size,     "-framerate",   std::to_string(fps), "-i",    "-"};
    if (scales)
        args.insert(args.end(), {"-vf", "scale=" + std::to_string(framing.width) + ":" +
                                            std::to_string(framing.height) + ":flags=neighbor"});
    // The container is named outright, so it does not depend on the ending of path.
    if (lossless) {
        args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"});
    } else {
        args.insert(args.end(),
                    {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-f", "mp4"});
    }
    args.push_back(path);
    return args;
}

} // namespace

FfmpegVideoWriter::FfmpegVideoWriter(const std::string &path, bool lossless, int fps, const Framing &framing,
                                     const std::string &logPath)
    : process_(videoArguments(path, lossless, fps, framing), logPath, true), framing_(framing),
      framed_(!ffmpegScales(framing))
{}

void FfmpegVideoWriter::frame(const std::uint32_t *pixels)
{
    if (!framed_) {
        // One unscaled frame is 320 * 240 * 4 = 307200 bytes.
        process_.feed(pixels, std::size_t(kFrameWidth) * kFrameHeight * sizeof(std::uint32_t));
        return;
    }
    frameInto(pixels, framing_, scaled_);
    process_.feed(scaled_.data(), scaled_.size() * sizeof(std::uint32_t));
}

// Needed after the last frame: without it the destructor kills ffmpeg before the file is complete.
void FfmpegVideoWriter::finish() { process_.finish("ffmpeg"); }

void muxWithFfmpeg(const std::string &video, const std::string &wav, const std::string &path, bool lossless,
                   const std::string &logPath)
{
    // The maps take the picture from the first input and the sound from the second. The video
    // stream is copied, so only the sound is encoded here.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",    "-i",   video, "-i",
                                     wav,      "-map",         "0:v:0",     "-map",  "1:a:0", "-c:v", "copy"};
    if (lossless)
        args.insert(args.end(), {"-c:a", "flac", "-f", "matroska"});
    else
        args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
    // Only in this case does the child keep our standard output, to which pipe:1 refers.
    const bool toStandardOutput = path == "-";
    args.push_back(toStandardOutput ? "pipe:1" : path);
    Process process(args, logPath, false, toStandardOutput);
    process.finish("ffmpeg");
}

} // namespace capture
