// What the module player asks of the build's real-time backend (platform/sdl/ or
// platform/web/): the sound device, and an output that plays the song on it (or in silence on
// the monotonic clock), fires the syncs as the song is heard and keeps the heard clock. The
// backend's folder defines these calls and its own RealtimeOutput; the player never sees that
// class, only these calls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bassmod/strikes.h"
#include "platform/bassmod/syncs.h"
#include "platform/heard_clock.h"

namespace openmpt {
class module;
}

namespace bassmod::detail {

// Opens the default audio output for stereo frames at the rate. Returns 0, saying nothing on
// the terminal, when no output opens. deviceFrames: the size of the device's own buffer, in
// frames.
std::uint32_t openAudioDevice(std::int32_t rate, int &deviceFrames);
void closeAudioDevice(std::uint32_t device);

class RealtimeOutput;
struct RealtimeOutputCloser {
    void operator()(RealtimeOutput *output) const;
};
using RealtimeOutputHandle = std::unique_ptr<RealtimeOutput, RealtimeOutputCloser>;

// Starts playing `song` (module may be null: silence) on the device opened above, or in
// silence against the monotonic clock when device is 0, firing `syncs` as it is heard. The
// output stops when the handle goes.
RealtimeOutputHandle startRealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                                         std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs);

// The output's heard clock, from the moment it started; measured for as long as it lives.
std::shared_ptr<music::HeardClock> heardClock(const RealtimeOutput &output);

} // namespace bassmod::detail
