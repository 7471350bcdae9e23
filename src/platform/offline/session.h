// The state of a live offline session, shared by the console, the timer and the music player.
// Everything here runs on the demo's own thread: the offline backends never start a thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/offline/offline.h"

namespace offline::detail {

// The offline music output, told each time the virtual clock moves on.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    virtual void clockAdvanced() = 0;
    // Fires the syncs of this instrument now (Session::strike).
    virtual void strike(int instrument) = 0;
};

struct SessionState {
    explicit SessionState(Options o) : options(std::move(o)) {}

    // The virtual clock in seconds: whole frame periods since the session began.
    double now() const { return double(ticks) * options.framePeriod; }
    // Moves the clock on by one frame period and lets the music catch up with it.
    void advance();
    // One present: hands the frame over, advances the clock, latches a scripted key press.
    void present(const std::uint32_t *pixels, int width, int height);
    // One timer read: advances the clock when no present came since the previous read.
    void timerRead();
    bool keyWaiting() const { return keyLatched; }

    void log(std::string event)
    {
        if (options.recordEvents)
            events.push_back(std::move(event));
    }

    Options options;
    std::int64_t ticks = 0;
    std::int64_t presents = 0;
    std::int64_t presentsAtLastRead = 0;
    bool keyLatched = false;
    std::vector<std::string> events;
    ClockListener *music = nullptr;
    MusicProgress musicProgress; // kept up to date by the music output
};

// The session that is live now, or null.
std::shared_ptr<SessionState> current();

// True while a live session records its events: callers build event texts only then.
bool logging();
// Appends an event to the live session's log; does nothing without one.
void logEvent(const std::string &event);
inline void logEvent(const char *event)
{
    if (logging())
        logEvent(std::string(event));
}

} // namespace offline::detail
