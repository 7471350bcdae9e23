// Offline runs: while a Session lives, the console, timer and module player run without a
// window or a sound device, against a virtual clock, deterministically.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace offline {

namespace detail {
struct SessionState;
}

struct Options {
    // The virtual clock advances this much on each present, and on a timer read
    // that finds no present since the previous read (so waiting loops progress).
    double framePeriod = 1.0 / 60.0;
    // Each present hands the console's 320x240 0x00RRGGBB frame here (may be empty).
    // presentIndex counts presents from 0; time is the virtual clock after the advance.
    std::function<void(const std::uint32_t *pixels, int width, int height, std::int64_t presentIndex, double time)>
        onPresent;
    // A key press is latched once this many presents have happened (0: waiting from the start).
    // Negative: never.
    std::int64_t keyAfterPresents = -1;
    // When set, markers come from this list instead of the module's strikes:
    // (seconds after BASSMOD_MusicPlay, instrument), fired as the virtual clock passes them.
    // They need no module: once BASSMOD_Init has succeeded, BASSMOD_MusicPlay starts them and
    // BASSMOD_MusicSetSync accepts syncs even when BASSMOD_MusicLoad failed.
    // Without it, each note the module strikes fires in the first clock step (present or
    // advancing timer read) that reaches its sample, with the audio rendered up to that sample.
    bool scriptedMarkers = false;
    std::vector<std::pair<double, int>> markers;
    // BASSMOD_Init(-1, ...) result in the offline run; false makes the demo fall back to -2.
    bool audioDeviceAvailable = true;
    // Rendered audio (interleaved stereo 16-bit at the Init rate), in step with the clock.
    // Nothing is rendered when empty: the strikes still fire on time.
    std::function<void(const std::int16_t *samples, std::size_t frames)> onAudio;
    // False: events() stays empty (long runs such as benchmarks need no log).
    bool recordEvents = true;
};

// How far the music has come, for runs that must know when nothing more will come of it.
struct MusicProgress {
    bool started = false; // BASSMOD_MusicPlay was called after a successful BASSMOD_Init
    bool loaded = false;  // ... with a module that loaded (false: missing, unreadable or broken)
    // The song's length in seconds, as the player measured it at its load (strikes from the
    // module, not scripted markers); negative when not known.
    double length = -1.0;
    // The clock when the music ran out: every marker fired, the song played to its end and its
    // sound rendered; for music that did not load, the clock when it was started. Negative before.
    double endedAt = -1.0;
};

class Session {
public:
    explicit Session(Options options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    double now() const;            // the virtual clock, seconds since the session began
    std::int64_t presents() const; // presents so far
    void pressKey();               // latch a key press now
    // Fires the registered syncs of this instrument at once, as a struck marker would.
    void strike(int instrument);
    MusicProgress music() const;
    // Calls made on the console, surfaces, timer and player while the session lives, in order.
    // Tests match these names; they are stable:
    //   console.create  console.option <text>  console.open <title>  console.update
    //   console.key  console.close  console.destroy   (an open console closes when destroyed:
    //   console.close, then console.destroy)
    //   format.create <bits>  format.destroy <bits>  palette.create  palette.destroy
    //   surface.create <w>x<h>  surface.lock <w>x<h>  surface.unlock <w>x<h>
    //   surface.load <w>x<h> (the source's size)  surface.copy console  surface.copy surface
    //   surface.destroy <w>x<h>
    //   timer.create  timer.start  timer.stop  timer.set <seconds, as %g>  timer.time
    //   timer.destroy
    //   error.report <message>
    //   BASSMOD_Init <device>  BASSMOD_MusicLoad <path, or "memory">  BASSMOD_MusicPlay
    //   BASSMOD_MusicSetSync <type> <param as 0x%08X>  BASSMOD_Free
    //   sync <instrument>   (a sync callback fired, right before it is called)
    // e.g. "console.option default width 320", "console.open Tarvinox", "surface.create 320x240",
    // "timer.set 0", "BASSMOD_Init -1", "BASSMOD_MusicLoad data/data29.dat",
    // "BASSMOD_MusicSetSync 1 0xFFFF0024", "sync 36".
    const std::vector<std::string> &events() const;
    const Options &options() const;

private:
    std::shared_ptr<detail::SessionState> state_;
};

} // namespace offline
