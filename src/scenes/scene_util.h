// Small helpers the scenes share: locking an image and adding a locked image onto the screen.
#pragma once

#include <cstdint>

#include "common/pixel.h"
#include "fx/fx.h"
#include "platform/ptc/ptc.h"

// Locks a surface and returns its pixels (rows of width pixels, no gaps).
inline Pixel32 *lockPixels(ptc::Surface *surface)
{
    return static_cast<Pixel32 *>(surface->lock());
}

// Adds the locked pixels of a whole image surface at (x, y) with blitAdd: columns past the
// right edge continue on the next row, rows below the screen are dropped.
inline void addImage(ptc::Surface *image, const Pixel32 *pixels, std::int16_t x, std::int16_t y, Pixel32 *screen)
{
    blitAdd(pixels, std::int16_t(image->width()), std::int16_t(image->height()), x, y, screen);
}
