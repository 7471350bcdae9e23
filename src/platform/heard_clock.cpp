// The music's position as heard, and the silent device.
#include "platform/heard_clock.h"

#include <algorithm>

namespace music {

namespace {

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

HeardClock::HeardClock(std::int32_t rate, std::int64_t slack, SteadyClock::time_point start)
    : rate_(rate), slack_(double(slack) / rate), start_(start), anchorFrames_(-slack), anchorAt_(start)
{}

void HeardClock::measure(std::int64_t frames, SteadyClock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The position moved when the measurement did: the step is where the device took its
    // next buffer, the moment the frames measured began to sound.
    if (frames != anchorFrames_) {
        anchorFrames_ = frames;
        anchorAt_ = now;
    }
}

double HeardClock::seconds(SteadyClock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const double since = std::clamp(secondsBetween(anchorAt_, now), 0.0, slack_);
    answered_ = std::max(answered_, double(anchorFrames_) / rate_ + since);
    return answered_;
}

SilentDevice::SilentDevice(std::int32_t rate, std::int64_t ahead, SteadyClock::time_point start)
    : rate_(rate), ahead_(double(ahead)), last_(start)
{}

std::int64_t SilentDevice::played(SteadyClock::time_point now)
{
    // At most the queue's worth since the last top-up: the rest of a stall went unplayed.
    played_ += std::min(std::max(secondsBetween(last_, now), 0.0) * rate_, ahead_);
    last_ = now;
    return std::int64_t(played_);
}

} // namespace music
