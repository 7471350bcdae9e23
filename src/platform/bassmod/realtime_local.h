// The real-time outputs: SDL's default audio device (device -1), or silence on the monotonic
// clock (device -2). Each fires the syncs from its own thread as playing passes a strike.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/bassmod/strikes_local.h"
#include "platform/bassmod/syncs_local.h"

namespace openmpt {
class module;
}

namespace bassmod::detail {

// Opens the default SDL audio output for interleaved stereo 16-bit frames at the rate, paused.
// Returns 0, saying nothing on the terminal, when no output opens. deviceFrames: the size of
// the device's own buffer, in frames.
std::uint32_t openAudioDevice(std::int32_t rate, int &deviceFrames);
void closeAudioDevice(std::uint32_t device);

// The SDL audio output (device -1) or the silent one (device -2): a thread that renders the
// module ahead into SDL's queue, works out how far the device has really played, and fires
// the strikes that playing has passed.
class RealtimeOutput {
public:
    // device 0: silent, against the monotonic clock (module may be null).
    RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                   std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs);
    ~RealtimeOutput();
    RealtimeOutput(const RealtimeOutput &) = delete;
    RealtimeOutput &operator=(const RealtimeOutput &) = delete;

private:
    void run();
    std::int64_t fillAndMeasure();

    std::uint32_t device_;
    int deviceFrames_;
    std::int32_t rate_;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    Syncs &syncs_;

    std::int64_t queued_ = 0;  // frames handed to SDL
    bool ended_ = false;       // the module has no more frames
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drainedAt_{};

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace bassmod::detail
