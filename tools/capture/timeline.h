// The video timeline of a capture: one video frame per tick of the virtual clock, the sound
// laid on the same ticks, both cut to the chosen range and kept the same length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace capture {

constexpr int kSampleRate = 44100; // the demo's music rate: stereo 16-bit frames per second
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One 320x240 0x00RRGGBB video frame, in order.
    virtual void frame(const std::uint32_t *pixels) = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // `frames` interleaved stereo sample pairs, or that many of silence when samples is null.
    virtual void write(const std::int16_t *samples, std::size_t frames) = 0;
    // Drops everything written after the first `frames` sample pairs.
    virtual void truncate(std::uint64_t frames) = 0;
};

// Video frame k shows the clock from k / fps to (k + 1) / fps; its sound is the sample
// pairs from sampleAt(k) to sampleAt(k + 1).
class Timeline {
public:
    // Frames firstFrame (inclusive) to endFrame (exclusive; negative: until the run ends).
    Timeline(int fps, std::int64_t firstFrame, std::int64_t endFrame, FrameSink &frames, AudioSink &audio);

    // A present that moved the clock on to tick `tickAfter`: its picture shows from
    // tickAfter - 1 to tickAfter. Ticks that passed without a present keep the picture before.
    void present(const std::uint32_t *pixels, std::int64_t tickAfter);
    // Music rendered while the clock moved on to tick `tickAfter`. The music starts one tick
    // before its first sound arrives (it is rendered as the clock passes); silence before.
    void music(const std::int16_t *samples, std::size_t frames, std::int64_t tickAfter);
    // The run has ended with the clock at tick `endTick`: the last picture is held and the
    // sound padded with silence (or cut) so both end at the end of the range.
    void finish(std::int64_t endTick);

    // Every frame of a closed range has been written: the rest of the run can be skipped.
    bool pastEnd() const { return endFrame_ >= 0 && nextFrame_ >= endFrame_; }
    std::int64_t nextFrame() const { return nextFrame_; }
    std::int64_t framesWritten() const { return written_; }
    std::int64_t firstFrame() const { return firstFrame_; }
    std::int64_t endFrame() const { return endFrame_; }

    // round(frame * 44100 / fps), in whole numbers.
    static std::int64_t sampleAt(std::int64_t frame, int fps);

private:
    void emit(const std::uint32_t *pixels, std::int64_t frame);
    void emitHeld(std::int64_t untilFrame);
    void writeAudio(const std::int16_t *samples, std::int64_t at, std::int64_t frames);

    int fps_;
    std::int64_t firstFrame_;
    std::int64_t endFrame_;
    FrameSink &frames_;
    AudioSink &audio_;
    std::vector<std::uint32_t> held_; // the picture on screen now (black before the first)
    std::int64_t nextFrame_ = 0;      // the next video frame not yet decided
    std::int64_t written_ = 0;        // frames handed to the frame sink
    std::int64_t audioStart_;         // the range's first sample pair
    std::int64_t audioEnd_;           // its end (exclusive), or -1 while open
    std::int64_t audioNext_;          // the next sample pair to write
    std::int64_t musicStart_ = -1;    // the sample pair where the music began
    std::int64_t musicReceived_ = 0;  // music sample pairs received so far
};

} // namespace capture
