// Where captured frames and sound go: a WAV file, a folder of PNG files, the ffmpeg program.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

#include "framing.h"
#include "timeline.h"

namespace capture {

// A failure while writing; what() is a one-line message.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A 16-bit stereo 44100 Hz WAV file; the header's sizes are filled in by close(). Into a FIFO,
// a device or standard output (path "-") the sound is streamed instead: the header's sizes say
// "unknown" (0xFFFFFFFF, as streaming tools write them), and the last kHeldBack sample pairs are
// held back until close(), so that truncate() can still drop them.
class WavWriter final : public AudioSink {
public:
    static constexpr std::size_t kHeldBack = 4096;
    explicit WavWriter(const std::string &path); // throws WriteError
    ~WavWriter() override;
    void write(const std::int16_t *samples, std::size_t frames) override;
    void truncate(std::uint64_t frames) override; // throws WriteError when a stream has passed the cut
    void close();                                 // throws WriteError
    std::uint64_t frames() const { return frames_; }
    bool streamed() const { return stream_; }

private:
    void put(const std::int16_t *samples, std::size_t frames);

    std::string path_;
    std::FILE *file_ = nullptr;
    bool stream_ = false;
    std::uint64_t frames_ = 0;       // sample pairs written, the held ones included
    std::vector<std::int16_t> held_; // a stream's last sample pairs, not yet written
    std::vector<std::int16_t> silence_;
};

// Writes frame_000000.png, frame_000001.png, ... into a folder, framed as asked.
class PngFolderWriter final : public FrameSink {
public:
    PngFolderWriter(std::string folder, const Framing &framing);
    void frame(const std::uint32_t *pixels) override; // throws WriteError, or std::runtime_error if zlib fails
    std::int64_t count() const { return count_; }

private:
    std::string folder_;
    Framing framing_;
    std::int64_t count_ = 0;
    std::vector<std::uint32_t> scaled_;
};

// A child process whose standard error goes to a log file.
class Process {
public:
    // Starts argv[0] (searched on PATH); with `feed` set, its standard input is a pipe; with
    // `passOutput` set, it writes to this program's standard output (else to /dev/null).
    Process(const std::vector<std::string> &argv, const std::string &logPath, bool feed,
            bool passOutput = false); // throws WriteError
    ~Process();                       // kills and reaps a child still running
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    void feed(const void *bytes, std::size_t size); // throws WriteError when the child stops reading
    // Closes the pipe and waits; throws WriteError (with the log's last line) unless it exits 0.
    void finish(const std::string &what);

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string logPath_;
};

// The ffmpeg program fed raw bgr0 frames through a pipe, writing the video stream alone: H.264
// (yuv420p) for MP4, FFV1 (lossless RGB) for MKV. A whole multiple is scaled by ffmpeg with
// nearest neighbour; any other framing is fed as frameInto makes it.
class FfmpegVideoWriter final : public FrameSink {
public:
    FfmpegVideoWriter(const std::string &path, bool lossless, int fps, const Framing &framing,
                      const std::string &logPath);
    void frame(const std::uint32_t *pixels) override; // throws WriteError
    void finish();                                    // throws WriteError

private:
    Process process_;
    Framing framing_;
    bool framed_; // frames are fed framed, not at 320x240
    std::vector<std::uint32_t> scaled_;
};

// Joins a video file and a WAV file into `path` ("-": standard output): the video stream
// copied, the sound as AAC (MP4) or FLAC (MKV). Throws WriteError.
void muxWithFfmpeg(const std::string &video, const std::string &wav, const std::string &path, bool lossless,
                   const std::string &logPath);

// The full path of a program found on PATH, or empty.
std::string findOnPath(const std::string &program);

} // namespace capture
