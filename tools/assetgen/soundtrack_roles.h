// How the sound check reads the soundtrack: its end marker, its melody and harmony channels.
#pragma once

#include "music.h"
#include "soundcheck.h"

namespace gen {

inline soundcheck::Roles soundtrackRoles() {
    soundcheck::Roles r;
    r.marker = kSceneEndInstrument;
    r.melody.assign(kMelodyChannels.begin(), kMelodyChannels.end());
    r.harmony.assign(kHarmonyChannels.begin(), kHarmonyChannels.end());
    return r;
}

}  // namespace gen
