// How the sound check reads the soundtrack: its end marker, its melody and harmony channels.
#pragma once

#include "music.h"
#include "soundcheck.h"

namespace gen {

inline soundcheck::Roles soundtrackRoles()
{
    soundcheck::Roles r;
    r.marker = kSceneEndInstrument;
    r.melody.assign(kMelodyChannels.begin(), kMelodyChannels.end());
    r.harmony.assign(kHarmonyChannels.begin(), kHarmonyChannels.end());
    r.pads = {kPad1, kPad2, kPad3};
    r.unpitched.assign(kKitInstruments.begin(), kKitInstruments.end());
    r.kick = kKick;
    r.snare = kSnare;
    return r;
}

} // namespace gen
