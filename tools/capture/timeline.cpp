// The video timeline: held pictures, the music laid after its start, cutting and padding.
#include "timeline.h"

#include <algorithm>
#include <cstring>

namespace capture {

// Turns pictures and music that arrive at clock ticks into unbroken frames and sound. present()
// repeats the held picture over skipped ticks, music() places samples by their count, and
// finish(), called last, brings both to one end. nextFrame_ also counts the ticks before the
// range, whereas audioNext_ starts at the range's first sample.
Timeline::Timeline(int fps, std::int64_t firstFrame, std::int64_t endFrame, FrameSink &frames, AudioSink &audio)
    : fps_(fps), firstFrame_(firstFrame), endFrame_(endFrame), frames_(frames), audio_(audio),
      held_(std::size_t(kFrameWidth) * kFrameHeight, 0u), audioStart_(sampleAt(firstFrame, fps)),
      audioEnd_(endFrame >= 0 ? sampleAt(endFrame, fps) : -1), audioNext_(audioStart_)
{}

std::int64_t Timeline::sampleAt(std::int64_t frame, int fps)
{
    // Adding half the divisor rounds to the nearest sample: frame 1 at 240 fps is (88200 + 240) /
    // 480 = 184, for an exact 183.75.
    return (frame * kSampleRate * 2 + fps) / (2 * std::int64_t(fps));
}

void Timeline::emit(const std::uint32_t *pixels, std::int64_t frame)
{
    if (frame >= firstFrame_ && (endFrame_ < 0 || frame < endFrame_)) {
        frames_.frame(pixels);
        ++written_;
    }
}

void Timeline::emitHeld(std::int64_t untilFrame)
{
    for (; nextFrame_ < untilFrame; ++nextFrame_)
        emit(held_.data(), nextFrame_);
}

void Timeline::present(const std::uint32_t *pixels, std::int64_t tickAfter)
{
    const std::int64_t frame = tickAfter - 1;
    if (frame < nextFrame_)
        return; // two pictures in one tick cannot happen; keep the first
    emitHeld(frame);
    std::memcpy(held_.data(), pixels, held_.size() * sizeof(std::uint32_t));
    emit(held_.data(), frame);
    nextFrame_ = frame + 1;
}

void Timeline::writeAudio(const std::int16_t *samples, std::int64_t at, std::int64_t frames)
{
    // Clip [at, at + frames) to what is still to be written of the range.
    std::int64_t begin = std::max(at, audioNext_);
    std::int64_t end = at + frames;
    if (audioEnd_ >= 0)
        end = std::min(end, audioEnd_);
    if (end <= begin)
        return;
    // Music that begins inside the range leaves a gap, filled with silence: a first block at tick
    // 421 and 60 fps starts at sample 308700.
    if (begin > audioNext_) {
        audio_.write(nullptr, std::size_t(begin - audioNext_));
        audioNext_ = begin;
    }
    audio_.write(samples ? samples + (begin - at) * 2 : nullptr, std::size_t(end - begin));
    audioNext_ = end;
}

void Timeline::music(const std::int16_t *samples, std::size_t frames, std::int64_t tickAfter)
{
    // The start is fixed once; later blocks follow by count, so uneven ticks cannot tear the
    // music.
    if (musicStart_ < 0)
        musicStart_ = sampleAt(tickAfter - 1, fps_);
    writeAudio(samples, musicStart_ + musicReceived_, std::int64_t(frames));
    musicReceived_ += std::int64_t(frames);
}

void Timeline::finish(std::int64_t endTick)
{
    const std::int64_t end = endFrame_ >= 0 ? std::min(endFrame_, endTick) : endTick;
    emitHeld(end);
    // The maximum keeps the length from going negative when the run ends before the range begins.
    const std::int64_t audioEnd = sampleAt(std::max(end, firstFrame_), fps_);
    if (audioNext_ < audioEnd) {
        writeAudio(nullptr, audioNext_, audioEnd - audioNext_);
    } else if (audioNext_ > audioEnd) {
        audio_.truncate(std::uint64_t(audioEnd - audioStart_));
        audioNext_ = audioEnd;
    }
}

} // namespace capture
