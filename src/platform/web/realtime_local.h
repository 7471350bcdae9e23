// The module player's real-time outputs in the WebAssembly build: the page's Web Audio output
// (device -1), or silence on the monotonic clock (device -2). Both fire the syncs on the
// demo's thread, in the turns it gives the browser.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bassmod/realtime_output.h"

namespace bassmod::detail {

using music::HeardClock;
using music::SilentDevice;
using music::SteadyClock;

// The browser's audio output (device -1) or the silent one (device -2). The page has one
// thread, so there is no player thread: each time the demo gives the browser a turn, the
// output renders the module ahead into the page's audio queue (seconds deep, so the audio
// thread plays on while the page is busy), asks how far the audio has
// really been heard (the AudioContext's clock less its output latency), sets the heard clock
// by it and fires the strikes that hearing has passed.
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
    void pump();
    std::int64_t fillAndMeasure(SteadyClock::time_point now);

    std::uint32_t device_;
    std::int32_t rate_;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    Syncs &syncs_;

    std::int64_t queued_ = 0; // frames handed to the page
    bool ended_ = false;      // the module has no more frames
    std::size_t next_ = 0;    // the next strike to fire
    std::shared_ptr<HeardClock> heard_;
    SilentDevice silent_;                 // device -2
    std::optional<SilentDevice> drained_; // device -1 once the whole song was heard: silence
    std::vector<float> buffer_;
};

} // namespace bassmod::detail
