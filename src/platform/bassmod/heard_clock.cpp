// The music's position as heard, and the silent device.
#include "platform/bassmod/heard_clock_local.h"

#include <algorithm>

namespace bassmod::detail {

namespace {

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Playing {
    std::mutex mutex;
    std::shared_ptr<HeardClock> clock;
};

Playing &playing()
{
    static Playing p;
    return p;
}

} // namespace

HeardClock::HeardClock(std::int32_t rate, std::int64_t slack, SteadyClock::time_point start)
    : rate_(rate), slack_(double(slack) / rate), start_(start), anchorFrames_(-slack), anchorAt_(start)
{
}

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

std::shared_ptr<HeardClock> playingClock()
{
    Playing &p = playing();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.clock;
}

void setPlayingClock(std::shared_ptr<HeardClock> clock)
{
    Playing &p = playing();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.clock = std::move(clock);
}

void clearPlayingClock(const HeardClock *clock)
{
    Playing &p = playing();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.clock.get() == clock)
        p.clock.reset();
}

SilentDevice::SilentDevice(std::int32_t rate, std::int64_t ahead, SteadyClock::time_point start)
    : rate_(rate), ahead_(double(ahead)), last_(start)
{
}

std::int64_t SilentDevice::played(SteadyClock::time_point now)
{
    // At most the queue's worth since the last top-up: the rest of a stall went unplayed.
    played_ += std::min(std::max(secondsBetween(last_, now), 0.0) * rate_, ahead_);
    last_ = now;
    return std::int64_t(played_);
}

} // namespace bassmod::detail
