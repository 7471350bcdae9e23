// The music's position as heard: the clock that a real-time output measures and fires the
// markers by, that the module player hands out while the music plays and that the console's
// timer follows once the shell hands it over; and the silent device that stands in for a
// sound card. Neither the console nor the player owns it: both see it here.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace music {

using SteadyClock = std::chrono::steady_clock;

// The frames heard since play started. An output measures it now and then, in steps (a device
// takes its samples a buffer at a time); between measurements the position runs on with the
// monotonic clock, but never more than `slack` frames past the last measurement, so a stalled
// output stops it instead of leaving it running ahead of the sound. It never goes backwards.
// Thread-safe: the output measures on its thread, the demo reads on its own.
class HeardClock {
public:
    HeardClock(std::int32_t rate, std::int64_t slack, SteadyClock::time_point start);

    // The output's measurement at `now`: frames heard so far. It may lie below zero while the
    // first frames are still on their way to the speaker.
    void measure(std::int64_t frames, SteadyClock::time_point now);
    // Seconds of the music heard at `now`, never below zero nor below an earlier answer.
    double seconds(SteadyClock::time_point now);
    SteadyClock::time_point start() const { return start_; }

private:
    const double rate_;
    const double slack_; // seconds
    const SteadyClock::time_point start_;

    std::mutex mutex_;
    std::int64_t anchorFrames_;
    SteadyClock::time_point anchorAt_;
    double answered_ = 0.0;
};

// A sound device that plays silence: it takes frames at the real rate from a queue kept
// `ahead` frames full by whoever tops it up. Tops it up at each call: after a stall (the whole
// program stopped, or its output thread starved) it has played only what was queued, as a
// real device would, instead of leaping over the time it was stopped.
class SilentDevice {
public:
    SilentDevice(std::int32_t rate, std::int64_t ahead, SteadyClock::time_point start);
    // Frames played by `now`.
    std::int64_t played(SteadyClock::time_point now);

private:
    double rate_;
    double ahead_;
    SteadyClock::time_point last_;
    double played_ = 0.0;
};

} // namespace music
