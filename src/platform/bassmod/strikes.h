// The strikes of a module: every note struck with an instrument, and the frame where it sounds.
#pragma once

#include <cstdint>
#include <vector>

namespace openmpt {
class module;
class module_ext;
} // namespace openmpt

namespace bassmod::detail {

struct Strike {
    std::int64_t frame; // output frames from the start of the song
    int instrument;     // 1..
    int note;           // 0 = C-0 .. 119 = B-9
};

struct Song {
    std::vector<Strike> strikes; // in order of frame; equal frames in channel order
    std::int64_t frames = 0;     // the song's length, to where it stops
};

// Plays the module once from its start, silently, at the given rate, and lists its strikes.
// The module is left at its end. A note sounds on its row's first tick, or on tick x with a
// note delay of x (never when x is not below the row's speed); a tone-portamento note strikes
// nothing; a note without an instrument strikes the channel's last instrument; a note of an
// instrument the module does not have strikes nothing. Loops and jumps are followed as
// played, so a row played twice strikes twice. Only the first twenty minutes are scanned: a
// longer song strikes nothing after them, and frames stops there.
Song scanSong(openmpt::module_ext &module, std::int32_t rate);

} // namespace bassmod::detail
