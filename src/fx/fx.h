// Pixel effects: pixel arithmetic and blits, whole-screen filters, water ripples, lines and outlines.
//
// Every routine works in place on raw locked pixels. The screen is 320 x 240 Pixel32 with a
// row pitch of 320; images are tightly packed with a pitch equal to their width. Every pixel
// written is composed from three 8-bit channels, so its top byte is zero. A name ending in
// Clipped skips pixels outside the screen; the others leave staying inside it to the caller.
#pragma once

#include <cstdint>

#include "common/pixel.h"

// --- Pixel arithmetic and blits ---------------------------------------------------------

// Stores pack(red, green, blue) at (x, y). No bounds test.
void putPixel(std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen);
// As putPixel, only when 0 <= x < 320 and 0 <= y < 240.
void putPixelClipped(std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     Pixel32 *screen);

// Adds signed amounts to the channels at (x, y): each sum is capped at 255, then floored at 0.
// No bounds test.
void addPixel(std::int32_t x, std::int32_t y, std::int32_t red, std::int32_t green, std::int32_t blue, Pixel32 *screen);
// As addPixel, only when 0 <= x < 320 and 0 <= y < 240.
void addPixelClipped(std::int32_t x, std::int32_t y, std::int32_t red, std::int32_t green, std::int32_t blue,
                     Pixel32 *screen);

// Adds the whole image (saturating per channel) with its top-left texel at (x, y). Columns
// past the right edge continue at the start of the next screen row. Only what would land
// outside the 76 800-pixel screen (rows below or above it) is dropped; nothing else is clipped.
void blitAdd(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
             Pixel32 *screen);
// As blitAdd, but clipped at all four screen edges: nothing wraps to the next row.
void blitAddClipped(const Pixel32 *image, std::int16_t width, std::int16_t height, std::int16_t x, std::int16_t y,
                    Pixel32 *screen);

// Stores a whole 320 x 240 image over the screen, pixel for pixel.
void blitScreen(const Pixel32 *image, Pixel32 *screen);

// Adds the image resized by (scaleX, scaleY), nearest texel by truncation, centred on
// (centreX, centreY), clipped to the screen.
void blitScaledAdd(const Pixel32 *image, std::int32_t width, std::int32_t height, float scaleX, float scaleY,
                   std::int32_t centreX, std::int32_t centreY, Pixel32 *screen);

// --- Blur and brightness filters (in place; the visiting order is part of the result) ----

// Radial blur towards (160 + dx, 120 + dy): each pixel becomes (D + 3 S) >> 2 per channel with
// S the current value of its sample pixel, in four quadrant passes walking outward.
// Callers keep -160 <= dx <= 159, -120 <= dy <= 119 and 0 <= factor <= 1.
void zoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, float factor);
// The same walk and blend, the sample moved towards the centre by (distance >> shift); shift 0..31.
void shiftZoomBlur(Pixel32 *screen, std::int32_t dx, std::int32_t dy, std::int32_t shift);
// Every interior pixel becomes the sum of its eight current neighbours >> 3 per channel,
// columns outer, rows inner; the outermost rows and columns are never written.
void boxBlur(Pixel32 *screen);
// Every channel c of the 76 800 pixels becomes c * b / 255 with b = trunc(factor * 255), 0 <= factor <= 1.
void scaleBrightness(Pixel32 *screen, float factor);

// --- Water ripples: 76 800-entry signed 16-bit fields used as a 256 x 256 grid -------------

using WaterHeight = std::int16_t; // one cell of a WaterField; sums wrap at 16 bits

// Zeroes all 76 800 entries of both fields.
void clearWaterBuffers(WaterHeight *fieldA, WaterHeight *fieldB);
// One step: previous becomes the next state computed from current; afterwards the grid
// border of both fields is zero (so current is written too).
void waterStep(WaterHeight *current, WaterHeight *previous);
// Writes all 65 536 texels of the 256 x 256 output from the heights and the 256 x 256 source.
void waterRender(const WaterHeight *heights, Pixel32 *output, const Pixel32 *source);
// Sets height 100 in each of cells 0..63 999 whose stencil texel has a non-zero red channel.
void waterSeedFromImage(WaterHeight *heights, const Pixel32 *stencil);

// --- Lines and triangle outlines -------------------------------------------------------------

// Draws from (x0, y0) towards (x1, y1), one pixel per column (shallow) or per row (steep);
// the far endpoint is not set. drawLine and drawLineAdd leave staying inside to the caller.
void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue, Pixel32 *screen);
void drawLineClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                     std::uint8_t green, std::uint8_t blue, Pixel32 *screen);
void drawLineAdd(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                 std::uint8_t green, std::uint8_t blue, Pixel32 *screen);
void drawLineAddClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue, Pixel32 *screen);

// The edges (x0, y0)->(x1, y1), (x1, y1)->(x2, y2), (x2, y2)->(x0, y0) with the matching line routine.
void drawTriangleOutline(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen);
void drawTriangleOutlineClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                Pixel32 *screen);
void drawTriangleOutlineAdd(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel32 *screen);
void drawTriangleOutlineAddClipped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   Pixel32 *screen);
