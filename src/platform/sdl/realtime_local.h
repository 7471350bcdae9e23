// The module player's real-time outputs over SDL2: the default audio device (device -1), or
// silence on the monotonic clock (device -2). Each fires the syncs from its own thread as
// playing passes a strike.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/bassmod/realtime_output.h"

namespace bassmod::detail {

using music::HeardClock;
using music::SilentDevice;
using music::SteadyClock;

// The SDL audio output (device -1) or the silent one (device -2): a thread that renders the
// module ahead into SDL's queue, works out how far the device has really played, sets the
// heard clock by it and fires the strikes that the heard clock has passed.
class RealtimeOutput {
public:
    // device 0: silent, against the monotonic clock (module may be null).
    RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate, std::unique_ptr<openmpt::module> module,
                   Song song, Syncs &syncs);
    ~RealtimeOutput();
    RealtimeOutput(const RealtimeOutput &) = delete;
    RealtimeOutput &operator=(const RealtimeOutput &) = delete;

    std::shared_ptr<HeardClock> heardClock() const { return heard_; }

private:
    void run();
    std::int64_t fillAndMeasure(SteadyClock::time_point now);

    std::uint32_t device_;
    int deviceFrames_;
    std::int32_t rate_;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    Syncs &syncs_;

    std::int64_t queued_ = 0; // frames handed to SDL
    bool ended_ = false;      // the module has no more frames
    std::shared_ptr<HeardClock> heard_;
    SilentDevice silent_;                 // device -2
    std::optional<SilentDevice> drained_; // device -1 once the song has left its queue: silence

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace bassmod::detail
