// Plain versions of the hot pixel effects, written for clarity and kept as the oracle that
// the fast versions in fx.h must match bit for bit. Not linked into the demo.
#pragma once

#include <cstdint>

#include "common/pixel.h"

namespace fxref {

void blitAdd(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
             Pixel32 *screen);
void zoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, float factor);
void shiftZoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, std::int32_t shift);
void boxBlur(Pixel32 *screen);
void scaleBrightness(Pixel32 *screen, float factor);
void waterStep(std::int16_t *current, std::int16_t *previous);
void waterRender(const std::int16_t *heights, Pixel32 *output, const Pixel32 *source);

} // namespace fxref
