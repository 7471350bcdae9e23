// The contact sheet: all 28 images at their own size on one labelled PNG.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <vector>

namespace gen {

// images[n - 1] is image n. Returns the PNG file's bytes.
std::vector<std::uint8_t> contactSheet(const std::vector<Canvas> &images);

} // namespace gen
