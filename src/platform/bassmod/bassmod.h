// The module player: loads a tracker module, plays it and calls back when marker instruments sound.
// Implemented over libopenmpt with an SDL2 output (device -1; in the browser, the page's Web
// Audio output), a silent real-time output (device -2) and an offline output driven by the
// virtual clock.
#pragma once

#include <cstdint>
#include <memory>

namespace music {
class HeardClock;
}

// Called from the player's own thread with the sync handle, the sync's data word (the note
// struck, 0 = C-0; 0xFFFF for a scripted or forced marker) and the user word it was set with.
// Offline runs call it on the demo's thread, from the present or timer read that moves the
// virtual clock past the strike; the browser calls it on the demo's thread too, in a turn the
// demo gives the browser.
using BassmodSyncProc = void (*)(std::uint32_t handle, std::uint32_t data, void *user);

constexpr std::uint32_t BASSMOD_SYNC_INSTRUMENT = 1; // param 0xNNNNiiii: instrument iiii, note NNNN (0xFFFF any)
constexpr std::uint32_t BASSMOD_MUSIC_LOAD_FLAGS = 0x10;

// device -1: the default audio output; -2: no sound, the module still plays against the clock.
// Returns false when the device cannot be opened.
bool BASSMOD_Init(int device, std::uint32_t rate, std::uint32_t flags);
// mem false: file is a path. Returns false (and plays nothing later) when the module cannot be loaded.
bool BASSMOD_MusicLoad(bool mem, const void *file, std::uint32_t offset, std::uint32_t length, std::uint32_t flags);
bool BASSMOD_MusicPlay();
// True when the loaded module's song strikes not one note (no instruments, no notes, no rows,
// a song that ends where it starts): it plays nothing, and no marker ever sounds. False when
// nothing is loaded, or where an offline run scripts the markers instead.
bool BASSMOD_MusicStrikesNothing();
// Only BASSMOD_SYNC_INSTRUMENT is known. Returns a non-zero handle, or 0 when nothing is
// loaded or the type is another. user is handed back to proc on every call.
std::uint32_t BASSMOD_MusicSetSync(std::uint32_t type, std::uint32_t param, BassmodSyncProc proc, void *user = nullptr);
void BASSMOD_Free();

namespace bassmod {

// The music playing in real time, as heard: the clock that fires its syncs, from
// BASSMOD_MusicPlay on. Null when nothing plays in real time (before play, after
// BASSMOD_Free, or in an offline session, whose music follows the virtual clock). The shell
// hands it to the console's timer (ptc::Timer::follow), so the pictures keep to the sound.
std::shared_ptr<music::HeardClock> heardClock();

} // namespace bassmod
