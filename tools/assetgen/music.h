// The soundtrack: a four-minute XM piece whose crashes (instrument 1) end the nine scenes and
// whose claps (instrument 36) flash the beats of scenes 1 to 4.
#pragma once

#include "common/config.h"
#include "xm_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gen {

constexpr int kPatternRows = 64;
using ::kSceneCount; // a section of music for each of the demo's scenes
// Patterns of music per scene; a scene ends where the next one's first pattern begins.
constexpr std::array<int, kSceneCount> kScenePatterns = {4, 3, 3, 3, 6, 5, 3, 3, 3};
// A scene added to the demo without its section here would be left with no pattern.
static_assert(
    [] {
        for (int patterns : kScenePatterns)
            if (patterns < 1)
                return false;
        return true;
    }(),
    "every scene has at least one pattern of music");
constexpr int kSceneEndInstrument = 1;
constexpr int kBeatInstrument = 36;

// Channels, by role.
enum Channel {
    kKick,
    kSnare,
    kHat,
    kPerc,
    kPerc2,
    kBass,
    kPad1,
    kPad2,
    kPad3,
    kArp,
    kArpEcho,
    kLead,
    kLeadEcho,
    kCounter,
    kCounterEcho,
    kCrash,
    kFx,
    kClap,
    kVoice,
    kWind,
    kChannels
};
// The two lines that answer each other, and the channels that hold the harmony under them.
constexpr std::array<int, 2> kMelodyChannels = {kLead, kCounter};
constexpr std::array<int, 4> kHarmonyChannels = {kBass, kPad1, kPad2, kPad3};
// The unpitched instruments: the kit, the percussion and the two markers (crash and clap).
constexpr std::array<int, 13> kKitInstruments = {1, 2, 3, 4, 5, 6, 7, 8, 9, 32, 33, 34, 36};

// Row (from the start of the song, 0.12 s per row) at which scene `scene` (0..8) ends.
constexpr int sceneEndRow(int scene)
{
    int patterns = 0;
    for (int s = 0; s <= scene; ++s)
        patterns += kScenePatterns[static_cast<std::size_t>(s)];
    return patterns * kPatternRows;
}

xm::Module makeSoundtrack();

// Renders a module to a WAV file (44.1 kHz, 16-bit stereo) through libopenmpt.
std::vector<std::uint8_t> renderWav(const std::vector<std::uint8_t> &module);

} // namespace gen
