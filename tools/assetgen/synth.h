// Sample synthesis for the soundtrack: drums from noise and swept sines, tones by additive
// synthesis (band-limited, loop-exact), bells and keys by FM, all rendered to 16-bit samples.
#pragma once

#include "xm_writer.h"

#include <cstdint>
#include <vector>

namespace gen {

// Middle C, the pitch XM note C-4 sounds at with the tuning used here.
constexpr double kMiddleC = 261.6255653005986;

// The instruments of the soundtrack, by XM instrument number minus one. Instrument 1 is the
// crash that ends a scene and instrument 36 the clap that flashes a beat.
std::vector<xm::Instrument> makeInstruments();

} // namespace gen
