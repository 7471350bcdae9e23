// The module player's parts: the registered syncs and the three outputs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bassmod/bassmod.h"
#include "platform/bassmod/strikes_local.h"
#include "platform/offline/session_local.h"

namespace openmpt {
class module;
}

namespace bassmod::detail {

// The syncs set on the loaded music. Set from the demo's thread, fired from the player's.
class Syncs {
public:
    std::uint32_t add(std::uint32_t type, std::uint32_t param, BassmodSyncProc proc);
    void clear();
    // Calls every instrument sync whose instrument (and note, unless 0xFFFF) matches, with
    // data = the note (0xFFFF when none is known). log: note each call in the offline log.
    void fire(int instrument, int note, bool log);

private:
    struct Sync {
        std::uint32_t handle;
        std::uint32_t param;
        BassmodSyncProc proc;
    };
    std::mutex mutex_;
    std::vector<Sync> syncs_;
    std::uint32_t nextHandle_ = 1;
};

// Opens the default audio output (SDL's; in the browser, the page's Web Audio output) for
// stereo frames at the rate, paused. Returns 0, saying nothing on the terminal, when no
// output opens. deviceFrames: the size of the device's own buffer, in frames.
std::uint32_t openAudioDevice(std::int32_t rate, int &deviceFrames);
void closeAudioDevice(std::uint32_t device);

#if defined(__EMSCRIPTEN__)

// The browser's audio output (device -1) or the silent one (device -2). The page has one
// thread, so there is no player thread: each time the demo gives the browser a turn, the
// output renders the module ahead into the page's audio queue, asks how far the audio has
// really been heard (the AudioContext's clock less its output latency) and fires the strikes
// that hearing has passed.
class RealtimeOutput {
public:
    // device 0: silent, against the monotonic clock (module may be null).
    RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                   std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs);
    ~RealtimeOutput();
    RealtimeOutput(const RealtimeOutput &) = delete;
    RealtimeOutput &operator=(const RealtimeOutput &) = delete;

private:
    void pump();
    std::int64_t fillAndMeasure();

    std::uint32_t device_;
    std::int32_t rate_;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    Syncs &syncs_;

    std::int64_t queued_ = 0;  // frames handed to the page
    bool ended_ = false;       // the module has no more frames
    std::size_t next_ = 0;     // the next strike to fire
    std::chrono::steady_clock::time_point start_;
    std::vector<float> buffer_;
};

#else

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

#endif

// The offline output: renders in lock-step with the session's virtual clock and fires the
// strikes (or the scripted markers) synchronously as the clock reaches them.
class OfflineOutput : public offline::detail::ClockListener {
public:
    OfflineOutput(std::shared_ptr<offline::detail::SessionState> session, std::int32_t rate, Syncs &syncs);
    ~OfflineOutput() override;
    // Starts the music now. module may be null (no audio); song null: nothing struck.
    void play(std::unique_ptr<openmpt::module> module, const Song *song);

    void clockAdvanced() override;
    void strike(int instrument) override;

private:
    void renderTo(std::int64_t frame);

    std::shared_ptr<offline::detail::SessionState> session_;
    std::int32_t rate_;
    Syncs &syncs_;
    bool playing_ = false;
    std::int64_t playTicks_ = 0;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    std::vector<std::pair<double, int>> markers_;
    std::size_t next_ = 0;        // next strike or marker to fire
    std::int64_t rendered_ = 0;   // frames the clock has passed (and rendered, with a sink)
    bool ended_ = false;
    std::vector<std::int16_t> buffer_;
};

} // namespace bassmod::detail
