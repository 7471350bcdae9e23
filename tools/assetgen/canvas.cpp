// Drawing toolkit: shapes as coverage masks, glows, value noise, FreeType lettering, encoders.
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gen {

// Drawing happens in floating-point RGB: shapes and letters go into a Mask, which can be blurred
// for a halo and is then added to or blended over a Canvas. Colours may pass 1 on the way and are
// clamped only in toPixels, so overlapping light keeps its strength. Lettering shares one FreeType
// face whose current size is hidden state, so setSize has to run before layOut.
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb hsv(float hue, float sat, float val)
{
    // Only the fraction of the hue counts, so -0.25 becomes 0.75: h6 is 4.5, i is 4 and f is 0.5,
    // which at full sat and val gives {0.5, 0, 1}.
    hue -= std::floor(hue);
    const float h6 = hue * 6.0f;
    const int i = static_cast<int>(h6) % 6;
    const float f = h6 - std::floor(h6);
    const float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (i) {
    case 0:
        return {val, t, p};
    case 1:
        return {q, val, p};
    case 2:
        return {p, val, t};
    case 3:
        return {p, q, val};
    case 4:
        return {t, p, val};
    default:
        return {val, p, q};
    }
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float smoothstep(float e0, float e1, float x)
{
    // e0 may be larger than e1 for a falling ramp: with 0.06, 0 and x = 0.015, t is 0.75 and the
    // result about 0.84. The two must differ, since their difference is the divisor.
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

namespace {

// One box pass of half-width r along rows (horizontal) or columns, edges clamped.
void boxPass(const Mask &in, Mask &out, int r, bool horizontal)
{
    const int n = horizontal ? in.width : in.height;
    const int lines = horizontal ? in.height : in.width;
    const float scale = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        auto get = [&](int i) {
            i = std::clamp(i, 0, n - 1);
            return horizontal ? in.at(i, l) : in.at(l, i);
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += get(i);
        for (int i = 0; i < n; ++i) {
            (horizontal ? out.at(i, l) : out.at(l, i)) = sum * scale;
            // Slides the window by one sample, so the cost does not grow with r. The leaving
            // sample is read again here, so in and out must be separate masks.
            sum += get(i + r + 1) - get(i - r);
        }
    }
}

} // namespace

Mask blurred(const Mask &m, int radius)
{
    if (radius <= 0)
        return m;
    // The passes bounce between a and b, ending in a. Three boxes spread a value by 3 * r pixels:
    // radius 10 gives r = 5 and a reach of 15, so the caller has to pad the mask to keep a halo
    // whole.
    Mask a = m, b = m;
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, r, true);
        boxPass(b, a, r, false);
    }
    return a;
}

void Canvas::fill(Rgb c) { std::fill(px.begin(), px.end(), c); }

void Canvas::verticalGradient(Rgb top, Rgb bottom)
{
    for (int y = 0; y < height; ++y) {
        const Rgb c = mix(top, bottom, height > 1 ? float(y) / float(height - 1) : 0.0f);
        for (int x = 0; x < width; ++x)
            at(x, y) = c;
    }
}

void Canvas::addMask(const Mask &m, int ox, int oy, Rgb c)
{
    for (int y = 0; y < m.height; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= height)
            continue;
        for (int x = 0; x < m.width; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= width)
                continue;
            at(cx, cy) = at(cx, cy) + c * m.at(x, y);
        }
    }
}

void Canvas::paintMask(const Mask &m, int ox, int oy, Rgb c)
{
    for (int y = 0; y < m.height; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= height)
            continue;
        for (int x = 0; x < m.width; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= width)
                continue;
            // Coverage is clamped because mix would run past c for mask values above 1.
            at(cx, cy) = mix(at(cx, cy), c, clamp01(m.at(x, y)));
        }
    }
}

void Canvas::addGlow(float cx, float cy, float radius, Rgb c)
{
    const int reach = static_cast<int>(radius * 3.2f) + 1;
    const int x0 = std::max(0, int(cx) - reach), x1 = std::min(width - 1, int(cx) + reach);
    const int y0 = std::max(0, int(cy) - reach), y1 = std::min(height - 1, int(cy) + reach);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = (float(x) - cx) / radius, dy = (float(y) - cy) / radius;
            at(x, y) = at(x, y) + c * std::exp(-(dx * dx + dy * dy));
        }
}

void Canvas::multiply(float k)
{
    for (Rgb &p : px)
        p = p * k;
}

void maskDisc(Mask &m, float cx, float cy, float radius, float value)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            // Coverage falls from 1 to 0 across one pixel: for radius 17, d = 16.5 gives 1, 17
            // gives 0.5 and 17.5 gives 0. Taking the maximum merges overlapping shapes without
            // brightening the overlap.
            m.at(x, y) = std::max(m.at(x, y), value * clamp01(radius - d + 0.5f));
        }
}

void maskRing(Mask &m, float cx, float cy, float radius, float thickness, float value)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const float d = std::fabs(std::hypot(float(x) - cx, float(y) - cy) - radius);
            m.at(x, y) = std::max(m.at(x, y), value * clamp01(thickness * 0.5f - d + 0.5f));
        }
}

void maskLine(Mask &m, float x0, float y0, float x1, float y1, float thickness, float value)
{
    const float dx = x1 - x0, dy = y1 - y0;
    // A line of zero length would give 0 / 0 for t; the floor turns it into a round dot.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    const int pad = static_cast<int>(thickness) + 2;
    const int bx0 = std::max(0, int(std::min(x0, x1)) - pad), bx1 = std::min(m.width - 1, int(std::max(x0, x1)) + pad);
    const int by0 = std::max(0, int(std::min(y0, y1)) - pad), by1 = std::min(m.height - 1, int(std::max(y0, y1)) + pad);
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const float t = std::clamp(((float(x) - x0) * dx + (float(y) - y0) * dy) / len2, 0.0f, 1.0f);
            const float d = std::hypot(float(x) - (x0 + t * dx), float(y) - (y0 + t * dy));
            m.at(x, y) = std::max(m.at(x, y), value * clamp01(thickness * 0.5f - d + 0.5f));
        }
}

void maskPolygon(Mask &m, const std::vector<float> &xy, float value)
{
    const std::size_t n = xy.size() / 2;
    auto inside = [&](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Even-odd test: an edge crossed to the right of the point flips the answer, so
            // self-overlapping parts can become holes. The first condition also rules out
            // horizontal edges, where yj - yi is zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
            if (hits)
                m.at(x, y) = std::max(m.at(x, y), value * float(hits) / 16.0f);
        }
}

std::vector<float> starPoints(float cx, float cy, int n, float outer, float inner, float turn)
{
    std::vector<float> xy;
    for (int i = 0; i < 2 * n; ++i) {
        // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise, as y grows
        // downward: with n = 4 and turn 0, i = 2 lies straight right of the centre.
        const float a = turn + float(i) * float(M_PI) / float(n);
        const float r = (i % 2) ? inner : outer;
        xy.push_back(cx + r * std::sin(a));
        xy.push_back(cy - r * std::cos(a));
    }
    return xy;
}

float hash01(std::uint32_t a, std::uint32_t b, std::uint32_t seed)
{
    std::uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so keeping the top 24 makes the result stay below 1; the full
    // 32 bits could round up to it.
    return float(h >> 8) / float(1u << 24);
}

float noise2(float x, float y, std::uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    // Going through a signed integer keeps negative coordinates defined: -1 becomes 0xffffffff,
    // and ix + 1 wraps to 0, its true neighbour.
    const std::uint32_t ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(fx));
    const std::uint32_t iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(fy));
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int octaves, std::uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise2(x, y, seed + std::uint32_t(o) * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the sum of the weights, 0.875 for three octaves, keeps the result in the range
    // of noise2; octaves must be at least 1 or this is 0 / 0.
    return sum / norm;
}

namespace {

const char *const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The FreeType library and face, opened once for the generator's lifetime.
FT_Face face()
{
    static FT_Library library = nullptr;
    static FT_Face f = nullptr;
    if (!f) {
        if (FT_Init_FreeType(&library) || FT_New_Face(library, kFontPath, 0, &f))
            throw std::runtime_error(std::string("cannot open the font ") + kFontPath);
    }
    return f;
}

// left and top are inclusive, right and bottom one past the last pixel; y grows downward, so ink
// above the baseline has a negative top.
struct Ink {
    int left, top, right, bottom; // ink box relative to the pen origin on the baseline
};

// Walks the glyphs of text at the current size, calling draw(bitmap, x, y) for each glyph with
// its top-left corner relative to the pen origin; returns the ink box.
template <class Draw>
Ink layOut(const std::string &text, int letterSpacing, Draw draw)
{
    FT_Face f = face();
    // Starts inside out so that the first glyph with ink sets all four sides; if none does, the
    // check at the end returns an empty box.
    Ink ink{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    long pen = 0; // 26.6 fixed point
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(f, ch);
        if (previous && index && FT_HAS_KERNING(f)) {
            FT_Vector k;
            FT_Get_Kerning(f, previous, index, FT_KERNING_DEFAULT, &k);
            pen += k.x;
        }
        // The face has one glyph slot, which the next load overwrites, so draw must use the bitmap
        // before it returns.
        if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
            throw std::runtime_error("glyph load failed");
        const FT_GlyphSlot g = f->glyph;
        // The pen keeps its 1/64 pixel fraction and only the drawn position drops it, so rounding
        // does not build up along the line.
        const int gx = static_cast<int>(pen >> 6) + g->bitmap_left;
        const int gy = -g->bitmap_top;
        if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
            ink.left = std::min(ink.left, gx);
            ink.top = std::min(ink.top, gy);
            ink.right = std::max(ink.right, gx + int(g->bitmap.width));
            ink.bottom = std::max(ink.bottom, gy + int(g->bitmap.rows));
            draw(g->bitmap, gx, gy);
        }
        pen += g->advance.x + letterSpacing * 64;
        previous = index;
    }
    if (ink.right < ink.left)
        ink = {0, 0, 0, 0};
    return ink;
}

void setSize(int pixelSize)
{
    if (FT_Set_Pixel_Sizes(face(), 0, static_cast<FT_UInt>(pixelSize)))
        throw std::runtime_error("font size failed");
}

} // namespace

Mask textMask(const std::string &text, int pixelSize, int pad, int letterSpacing)
{
    setSize(pixelSize);
    // The first pass measures, the second draws. Both run at the same size and spacing, so the
    // glyph pixels land inside the mask sized from the ink box, given a pad of zero or more.
    const Ink ink = layOut(text, letterSpacing, [](const FT_Bitmap &, int, int) {});
    Mask m(ink.right - ink.left + 2 * pad, ink.bottom - ink.top + 2 * pad);
    layOut(text, letterSpacing, [&](const FT_Bitmap &b, int gx, int gy) {
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x) {
                const int mx = gx - ink.left + pad + int(x), my = gy - ink.top + pad + int(y);
                float &dst = m.at(mx, my);
                // Rows are pitch bytes apart, which may exceed the width. Neighbouring glyphs can
                // share a pixel, so the sum is capped.
                dst = std::min(1.0f, dst + b.buffer[y * unsigned(b.pitch) + x] / 255.0f);
            }
    });
    return m;
}

int fitTextSize(const std::string &text, int maxWidth, int maxHeight, int letterSpacing)
{
    // 4 is returned even if that size is already too big. The search ends at the first size that
    // does not fit and leaves the face at the last size tried.
    int best = 4;
    for (int size = 4; size <= 400; ++size) {
        setSize(size);
        const Ink ink = layOut(text, letterSpacing, [](const FT_Bitmap &, int, int) {});
        if (ink.right - ink.left > maxWidth || ink.bottom - ink.top > maxHeight)
            break;
        best = size;
    }
    return best;
}

std::vector<std::uint32_t> toPixels(const Canvas &c)
{
    std::vector<std::uint32_t> out;
    out.reserve(c.px.size());
    auto q = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
    for (const Rgb &p : c.px)
        out.push_back((q(p.r) << 16) | (q(p.g) << 8) | q(p.b));
    return out;
}

} // namespace gen
