// Drawing toolkit of the generator: float RGB canvases, coverage masks, shapes, glows, noise
// and FreeType lettering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, float k);
Rgb mix(Rgb a, Rgb b, float t);           // a at t = 0, b at t = 1
Rgb hsv(float hue, float sat, float val); // hue in turns (0..1 wraps)

float clamp01(float v);
float smoothstep(float e0, float e1, float x);

// A single-channel coverage or intensity map, 0..1 (values above 1 are allowed while building).
struct Mask {
    Mask(int w, int h) : width(w), height(h), v(static_cast<std::size_t>(w * h), 0.0f) {}
    float &at(int x, int y) { return v[static_cast<std::size_t>(y * width + x)]; }
    float at(int x, int y) const { return v[static_cast<std::size_t>(y * width + x)]; }
    int width, height;
    std::vector<float> v;
};

// Gaussian-like blur (three box passes each way); radius in pixels.
Mask blurred(const Mask &m, int radius);

struct Canvas {
    Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w * h)) {}
    Rgb &at(int x, int y) { return px[static_cast<std::size_t>(y * width + x)]; }
    const Rgb &at(int x, int y) const { return px[static_cast<std::size_t>(y * width + x)]; }

    void fill(Rgb c);
    void verticalGradient(Rgb top, Rgb bottom);
    // Adds colour c weighted by the mask placed with its top-left corner at (x, y).
    void addMask(const Mask &m, int x, int y, Rgb c);
    // Blends colour c over the canvas with the mask as coverage.
    void paintMask(const Mask &m, int x, int y, Rgb c);
    // Adds a Gaussian spot of colour c: weight exp(-(d / radius)^2).
    void addGlow(float cx, float cy, float radius, Rgb c);
    void multiply(float k);

    int width, height;
    std::vector<Rgb> px;
};

// Anti-aliased shapes as masks of the given size (coverage from the distance to the edge).
void maskDisc(Mask &m, float cx, float cy, float radius, float value = 1.0f);
void maskRing(Mask &m, float cx, float cy, float radius, float thickness, float value = 1.0f);
void maskLine(Mask &m, float x0, float y0, float x1, float y1, float thickness, float value = 1.0f);
// A filled polygon, coverage by 4x4 supersampling.
void maskPolygon(Mask &m, const std::vector<float> &xy, float value = 1.0f);
// A star of n points, outer and inner radius, first point at angle `turn` (radians, 0 = up).
std::vector<float> starPoints(float cx, float cy, int n, float outer, float inner, float turn);

// Deterministic value noise in 0..1 and its fractal sum (octaves halving in size).
float noise2(float x, float y, std::uint32_t seed);
float fbm(float x, float y, int octaves, std::uint32_t seed);
// Integer hash to 0..1.
float hash01(std::uint32_t a, std::uint32_t b, std::uint32_t seed);

// Lettering with DejaVu Sans Bold through FreeType. The mask is the tight ink box of the text
// set at `pixelSize`, padded by `pad` pixels on every side; letterSpacing adds pixels between glyphs.
Mask textMask(const std::string &text, int pixelSize, int pad = 0, int letterSpacing = 0);
// The largest pixel size whose text mask (without padding) fits within maxWidth x maxHeight.
int fitTextSize(const std::string &text, int maxWidth, int maxHeight, int letterSpacing = 0);

// 0x00RRGGBB pixels, each channel rounded and clamped to 0..255.
std::vector<std::uint32_t> toPixels(const Canvas &c);

} // namespace gen
