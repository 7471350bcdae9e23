// The soundtrack's piano roll as a picture for the documentation: a band per section, labelled,
// and a key of the instruments' colours.
#pragma once

#include <cstdint>
#include <vector>

namespace gen {

// A PNG (stored, so the same bytes whatever zlib's version) of the module's piano roll.
std::vector<std::uint8_t> pianoRollSheet(const std::vector<std::uint8_t> &module);

} // namespace gen
