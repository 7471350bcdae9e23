// The 28 images. Added images (banners, strips, sprites, beat images) are drawn on pure black,
// since black adds nothing; stencils are red on black; environment maps are sphere maps.
#include "images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace gen {

namespace {

const Rgb kIndigo = rgb(9, 6, 30);
const Rgb kViolet = rgb(44, 18, 86);
const Rgb kCyan = rgb(70, 215, 255);
const Rgb kChrome = rgb(225, 240, 255);
const Rgb kOrange = rgb(255, 140, 36);
const Rgb kMagenta = rgb(255, 48, 168);
const Rgb kBlack{};

const float kPi = 3.14159265358979f;

// Lettering fitted into a box centred at (cx, cy): a soft glow, then the letters with a vertical
// gradient from `top` to `bottom`.
void glowText(Canvas &c, const std::string &text, float cx, float cy, int maxW, int maxH, Rgb top, Rgb bottom, Rgb glow,
              int glowRadius, int letterSpacing = 0)
{
    const int size = fitTextSize(text, maxW, maxH, letterSpacing);
    const int pad = glowRadius * 2;
    const Mask m = textMask(text, size, pad, letterSpacing);
    const int x = static_cast<int>(std::lround(cx - m.width / 2.0f));
    const int y = static_cast<int>(std::lround(cy - m.height / 2.0f));
    if (glowRadius > 0) {
        c.addMask(blurred(m, glowRadius), x, y, glow);
        c.addMask(blurred(m, glowRadius / 3 + 1), x, y, glow * 0.5f);
    }
    for (int my = 0; my < m.height; ++my) {
        const float t = clamp01(float(my - pad) / float(std::max(1, m.height - 2 * pad - 1)));
        // Chrome lettering: a bright band just above the middle, as on polished metal.
        Rgb col = mix(top, bottom, t);
        col = col + kChrome * (0.35f * std::exp(-std::pow((t - 0.42f) / 0.08f, 2.0f)));
        for (int mx = 0; mx < m.width; ++mx) {
            const int px = x + mx, py = y + my;
            if (px < 0 || py < 0 || px >= c.width || py >= c.height)
                continue;
            c.at(px, py) = mix(c.at(px, py), col, clamp01(m.at(mx, my)));
        }
    }
}

// Stars: small points, a few with glows; brightness b scales all.
void stars(Canvas &c, int count, std::uint32_t seed, float b)
{
    for (int i = 0; i < count; ++i) {
        const float x = hash01(i, 1, seed) * c.width, y = hash01(i, 2, seed) * c.height;
        const float s = std::pow(hash01(i, 3, seed), 6.0f);
        const Rgb tint = mix(kChrome, hash01(i, 4, seed) < 0.5f ? kCyan : rgb(255, 190, 220), 0.4f);
        c.addGlow(x, y, 0.6f + 1.2f * s, tint * (b * (0.35f + 0.9f * s)));
        if (s > 0.5f)
            c.addGlow(x, y, 6.0f, tint * (b * 0.12f * s));
    }
}

void vignette(Canvas &c, float strength)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float dx = (x - c.width / 2.0f) / (c.width / 2.0f), dy = (y - c.height / 2.0f) / (c.height / 2.0f);
            c.at(x, y) = c.at(x, y) * (1.0f - strength * clamp01(0.5f * (dx * dx + dy * dy)));
        }
}

// A sphere environment map: texel (u, v) is the colour reflected by a surface whose normal is
// ((u - 127) / 128, (v - 127) / 128, nz) toward a viewer on +z; v grows downward, so "up" is -y.
// Texels outside the disc repeat its rim. Each texel averages 3x3 sub-samples.
void envMap(Canvas &c, const std::function<Rgb(float, float, float)> &reflect)
{
    for (int v = 0; v < c.height; ++v)
        for (int u = 0; u < c.width; ++u) {
            Rgb sum;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    float nx = (float(u) + (sx - 1) / 3.0f - 127.0f) / 128.0f;
                    float ny = (float(v) + (sy - 1) / 3.0f - 127.0f) / 128.0f;
                    const float r = std::hypot(nx, ny);
                    if (r > 0.999f) {
                        nx *= 0.999f / r;
                        ny *= 0.999f / r;
                    }
                    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                    sum = sum + reflect(2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1);
                }
            c.at(u, v) = sum * (1.0f / 9.0f);
        }
}

Canvas titleCard()
{ // 1
    Canvas c(320, 240);
    c.verticalGradient(kIndigo, rgb(30, 10, 52));
    stars(c, 140, 11, 0.7f);
    c.addGlow(160, 112, 120, kViolet * 0.9f);
    c.addGlow(160, 112, 40, kMagenta * 0.18f);
    Mask line(320, 240);
    maskLine(line, 40, 142, 280, 142, 1.2f);
    Mask fade = line;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            fade.at(x, y) *= std::sin(kPi * clamp01((x - 40) / 240.0f));
    c.addMask(fade, 0, 0, kCyan * 0.8f);
    glowText(c, "TARVINOX", 160, 106, 276, 60, kChrome, rgb(120, 170, 255), kMagenta * 0.9f, 10, 2);
    // The quiet line: large enough to read at 1x, light on a soft dark bed that lifts it off the glow.
    const std::string line2 = "a real-time audiovisual demo";
    const int size2 = fitTextSize(line2, 232, 17, 1);
    const Mask bed = textMask(line2, size2, 6, 1);
    Mask shade = blurred(bed, 3);
    for (float &v : shade.v)
        v = std::min(1.0f, v * 1.6f) * 0.75f;
    c.paintMask(shade, 160 - bed.width / 2, 165 - bed.height / 2, rgb(6, 4, 20));
    glowText(c, line2, 160, 165, 232, 17, rgb(236, 230, 255), rgb(196, 186, 240), kBlack, 0, 1);
    // The card stays up after everything has loaded: its last line holds for the whole time.
    glowText(c, "best with the sound on", 160, 214, 150, 10, rgb(110, 100, 150), rgb(90, 80, 130), kBlack, 0, 2);
    vignette(c, 0.5f);
    return c;
}

Canvas zoomBackground()
{ // 2: bright shapes on dark, for the zoom blur to streak
    Canvas c(320, 240);
    c.verticalGradient(rgb(6, 4, 22), rgb(20, 8, 40));
    stars(c, 90, 21, 1.4f);
    Mask outlines(320, 240);
    maskRing(outlines, 60, 60, 34, 2.0f);
    maskRing(outlines, 262, 184, 42, 2.0f);
    maskRing(outlines, 262, 184, 26, 1.5f, 0.7f);
    maskPolygon(outlines, starPoints(268, 52, 4, 22, 6, 0.3f), 0.9f);
    for (int i = 0; i < 4; ++i) { // a square frame, turned
        const float a = 0.4f + i * kPi / 2, b = a + kPi / 2;
        maskLine(outlines, 58 + 30 * std::cos(a), 184 + 30 * std::sin(a), 58 + 30 * std::cos(b), 184 + 30 * std::sin(b),
                 2.0f);
    }
    c.addMask(blurred(outlines, 6), 0, 0, kCyan * 1.2f);
    c.addMask(outlines, 0, 0, kChrome);
    for (int i = 0; i < 12; ++i) { // bright light points on a slow arc
        const float a = kPi * (0.1f + i / 13.0f);
        c.addGlow(160 + 135 * std::cos(a), 130 + 95 * std::sin(a) * -1.0f + 80, 2.5f, kChrome);
        c.addGlow(160 + 135 * std::cos(a), 130 + 95 * std::sin(a) * -1.0f + 80, 9.0f,
                  (i % 2 ? kMagenta : kOrange) * 0.5f);
    }
    glowText(c, "TARVINOX", 160, 118, 230, 44, kChrome, kCyan, kCyan * 0.8f, 8, 2);
    return c;
}

Canvas sunburst()
{ // 3: warm sunburst and rings
    Canvas c(320, 240);
    const float cx = 160, cy = 132;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx);
            const float ray = 0.5f + 0.5f * std::cos(a * 16.0f);
            const float fall = std::exp(-r / 150.0f);
            Rgb col = mix(rgb(40, 6, 30), rgb(110, 24, 40), fall);
            col = col + mix(kMagenta, kOrange, fall) * (ray * ray * 0.45f * fall);
            c.at(x, y) = col;
        }
    Mask rings(320, 240);
    for (int i = 0; i < 6; ++i)
        maskRing(rings, cx, cy, 28.0f + i * 24.0f, 2.0f + (i % 2) * 2.0f, 1.0f - i * 0.12f);
    c.addMask(blurred(rings, 5), 0, 0, kOrange * 0.9f);
    c.addMask(rings, 0, 0, rgb(255, 210, 150) * 0.8f);
    c.addGlow(cx, cy, 30, rgb(255, 220, 160));
    c.addGlow(cx, cy, 70, kOrange * 0.5f);
    stars(c, 40, 31, 1.0f);
    return c;
}

Canvas calmPattern()
{ // 4: dark, a faint diamond lattice
    Canvas c(320, 240);
    c.verticalGradient(rgb(12, 8, 36), rgb(6, 4, 20));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float u = (x + y) / 24.0f, v = (x - y) / 24.0f;
            const float fu = std::fabs(u - std::round(u)), fv = std::fabs(v - std::round(v));
            const float line = std::max(smoothstep(0.06f, 0.0f, fu), smoothstep(0.06f, 0.0f, fv));
            const float n = fbm(x / 60.0f, y / 60.0f, 3, 41);
            c.at(x, y) = c.at(x, y) + kViolet * (0.35f * line * (0.5f + n)) + rgb(20, 30, 70) * (0.25f * n);
        }
    c.addGlow(160, 120, 110, kViolet * 0.35f);
    vignette(c, 0.6f);
    return c;
}

Canvas sceneTwoBanner()
{ // 5: the title, glowing, on black
    Canvas c(165, 77);
    glowText(c, "TARVINOX", 82.5f, 38, 148, 40, kChrome, kCyan, kMagenta * 0.8f, 7, 1);
    return c;
}

Canvas beatStrip()
{ // 6: a vertical glowing bar with chevrons
    Canvas c(47, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 47; ++x) {
            const float d = std::fabs(x - 23.0f);
            const float core = std::exp(-d * d / 6.0f), halo = std::exp(-d * d / 90.0f);
            const float tint = 0.5f + 0.5f * std::sin(y / 240.0f * kPi * 2.0f);
            c.at(x, y) = kChrome * (core * 0.9f) + mix(kCyan, kMagenta, tint) * (halo * 0.6f);
        }
    Mask m(47, 240);
    for (int k = 0; k < 12; ++k) {
        const float y = 10.0f + k * 20.0f;
        maskLine(m, 6, y + 7, 23, y, 2.0f);
        maskLine(m, 23, y, 40, y + 7, 2.0f);
    }
    c.addMask(blurred(m, 3), 0, 0, kCyan * 0.8f);
    c.addMask(m, 0, 0, kChrome * 0.7f);
    return c;
}

Canvas emblem(int w, int h, float scale, bool withWord)
{ // 7 and 15: a star in rings, glowing
    Canvas c(w, h);
    const float cx = w / 2.0f, cy = withWord ? h * 0.42f : h / 2.0f;
    const float r = scale;
    Mask rings(w, h), star(w, h);
    maskRing(rings, cx, cy, r, r * 0.06f);
    maskRing(rings, cx, cy, r * 0.78f, r * 0.03f, 0.8f);
    maskPolygon(star, starPoints(cx, cy, 8, r * 0.7f, r * 0.26f, 0.0f));
    Mask inner(w, h);
    maskPolygon(inner, starPoints(cx, cy, 4, r * 0.42f, r * 0.12f, kPi / 4));
    c.addMask(blurred(rings, std::max(2, int(r * 0.25f))), 0, 0, kMagenta * 0.9f);
    c.addMask(blurred(star, std::max(2, int(r * 0.3f))), 0, 0, kCyan * 0.8f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = clamp01((y - (cy - r)) / (2 * r));
            c.at(x, y) = c.at(x, y) + mix(kChrome, kViolet, t) * (star.at(x, y) * 0.8f) +
                         mix(kOrange, kMagenta, t) * rings.at(x, y) + kChrome * inner.at(x, y);
        }
    c.addGlow(cx, cy, r * 0.18f, kChrome);
    if (withWord)
        glowText(c, "LATTICE OF LIGHT", cx, h - 14.0f, int(w * 0.8f), 14, kChrome, kCyan, kCyan * 0.5f, 3, 1);
    return c;
}

Canvas chromeMap()
{ // 8: sky, horizon and ground
    // Broad shapes only: per-vertex mapping turns thin lines into speckles, so the sky, a low
    // sun, the glowing horizon and the ground blend into one another over wide bands.
    Canvas c(256, 256);
    envMap(c, [](float rx, float ry, float rz) {
        const float up = clamp01(-ry), down = clamp01(ry);
        Rgb sky = mix(rgb(255, 176, 210), rgb(80, 120, 232), std::pow(up, 0.6f));
        sky = mix(sky, rgb(24, 22, 96), smoothstep(0.45f, 1.0f, up));
        Rgb ground = mix(rgb(96, 34, 96), rgb(16, 8, 36), std::pow(down, 0.6f));
        // Wide, faint bands on the ground running toward the viewer, a hint of a floor.
        const float lane = 0.5f + 0.5f * std::cos(std::atan2(rx, std::max(0.05f, rz + 1.2f)) * 6.0f);
        ground = ground + kMagenta * (0.18f * lane * smoothstep(0.05f, 0.5f, down) * (1.0f - down));
        // The horizon: no edge, a glow that both sides fade into.
        Rgb col = mix(sky, ground, smoothstep(-0.18f, 0.18f, ry));
        col = col + kOrange * (0.55f * std::exp(-std::pow(ry / 0.16f, 2.0f)));
        const float sun = std::exp(-(std::pow(rx + 0.35f, 2.0f) + std::pow(ry + 0.16f, 2.0f)) / 0.03f);
        return col + rgb(255, 228, 190) * (0.9f * sun);
    });
    return c;
}

Canvas warmMetalMap()
{ // 9: gold and copper with a soft highlight
    Canvas c(256, 256);
    envMap(c, [](float rx, float ry, float rz) {
        const float up = -ry;
        Rgb base = mix(rgb(70, 24, 8), rgb(230, 150, 60), 0.5f + 0.5f * up);
        base = mix(base, rgb(120, 40, 60), clamp01(0.5f * rx + 0.2f) * 0.5f);
        // Soft box light up and to the left, and a faint rim light low right.
        const float lx = -0.45f, ly = -0.55f, lz = 0.7f;
        const float d = std::max(0.0f, (rx * lx + ry * ly + rz * lz) / std::sqrt(lx * lx + ly * ly + lz * lz));
        const float rim = std::max(0.0f, 0.7f * rx + 0.5f * ry - 0.5f * rz);
        return base + rgb(255, 235, 190) * (std::pow(d, 24.0f) * 0.95f + std::pow(d, 4.0f) * 0.25f) +
               kMagenta * (0.3f * std::pow(rim, 3.0f));
    });
    return c;
}

Canvas colourTexture()
{ // 10: colourful, high contrast, as reflection and planar texture
    // Wide swirling bands of colour, dark to bright in soft waves, over a gentle tile relief:
    // bold at a glance, with no line thinner than the mapping can carry.
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x - 127.5f, dy = y - 127.5f;
            const float r = std::hypot(dx, dy) / 128.0f, a = std::atan2(dy, dx);
            const float swirl = smoothstep(0.0f, 0.35f, r); // the angle means nothing at the centre
            const float hue = 0.58f + swirl * (0.22f * std::sin(a * 2.0f + r * 4.0f)) + 0.3f * r;
            const float bands = 0.5f + 0.5f * std::sin(r * 11.0f + swirl * std::sin(a * 3.0f) * 1.2f);
            const float tiles = 0.5f + 0.5f * std::cos(x * kPi / 32.0f) * std::cos(y * kPi / 32.0f);
            Rgb col = hsv(hue, 0.85f, 0.18f + 0.72f * bands + 0.10f * tiles);
            c.at(x, y) = col;
        }
    c.addGlow(127, 127, 26, kChrome * 0.8f);
    return c;
}

Canvas banner(int w, int h, const std::string &text, Rgb glow, int spacing)
{
    Canvas c(w, h);
    glowText(c, text, w / 2.0f, h / 2.0f, w - 18, h - 22, kChrome, mix(kCyan, glow, 0.3f), glow, 6, spacing);
    return c;
}

Canvas burst()
{ // 12: a small burst
    Canvas c(64, 64);
    Mask m(64, 64);
    maskPolygon(m, starPoints(32, 32, 12, 29, 9, 0.0f));
    c.addMask(blurred(m, 4), 0, 0, kOrange);
    c.addMask(m, 0, 0, kMagenta * 0.6f);
    c.addGlow(32, 32, 7, kChrome);
    c.addGlow(32, 32, 14, kOrange * 0.6f);
    return c;
}

Canvas darkRings()
{ // 13: dark violet with faint arcs around the centre
    Canvas c(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float r = std::hypot(x - 160.0f, y - 120.0f);
            const float arcs = std::pow(0.5f + 0.5f * std::cos(r / 7.0f), 8.0f);
            const float n = fbm(x / 50.0f, y / 50.0f, 4, 131);
            c.at(x, y) = mix(rgb(20, 8, 42), rgb(5, 3, 16), clamp01(r / 200.0f)) + kViolet * (0.22f * arcs * n) +
                         rgb(10, 20, 50) * (0.6f * n * n);
        }
    stars(c, 60, 133, 0.5f);
    vignette(c, 0.5f);
    return c;
}

Canvas blueChromeMap()
{ // 16: cool blue chrome with studio light strips
    Canvas c(256, 256);
    envMap(c, [](float rx, float ry, float rz) {
        const float up = -ry;
        Rgb col = mix(rgb(4, 10, 40), rgb(90, 170, 255), smoothstep(-0.6f, 0.9f, up));
        // Studio light strips, wide and soft so they stay whole on a turning surface.
        col = col + kChrome * (0.8f * std::exp(-std::pow((up - 0.55f) / 0.11f, 2.0f)));
        col = col + kCyan * (0.5f * std::exp(-std::pow((up + 0.05f) / 0.09f, 2.0f)));
        col = col + kChrome * (0.45f * std::exp(-std::pow((rx - 0.7f) / 0.12f, 2.0f)) * smoothstep(-0.3f, 0.3f, up));
        col = col + kViolet * (0.4f * smoothstep(0.3f, -0.9f, rz));
        return col;
    });
    return c;
}

Canvas deepGrid()
{ // 17: dark, deep: a receding grid into a faint glow
    Canvas c(320, 240);
    c.verticalGradient(rgb(4, 6, 22), rgb(10, 6, 30));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float dx = (x - 160.0f) / 160.0f, dy = (y - 120.0f) / 120.0f;
            const float r = std::max(std::fabs(dx), std::fabs(dy)) + 1e-3f;
            const float depth = 1.0f / r; // a square tunnel
            const float ring = std::pow(0.5f + 0.5f * std::cos(depth * 6.0f), 30.0f);
            const float along = std::atan2(dy, dx) * 8.0f / kPi;
            const float ray = std::pow(0.5f + 0.5f * std::cos(along * kPi), 60.0f);
            const float fade = clamp01(r * 1.2f);
            c.at(x, y) = c.at(x, y) + rgb(40, 90, 200) * ((ring + ray) * 0.18f * fade * fade);
        }
    c.addGlow(160, 120, 40, rgb(30, 60, 140) * 0.6f);
    return c;
}

Canvas spaceHorizon()
{ // 18: stars, nebula, a planet's lit rim below
    Canvas c(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float n = fbm(x / 90.0f, y / 70.0f, 5, 181);
            const float m = fbm(x / 40.0f + 7, y / 40.0f, 4, 182);
            Rgb col = mix(rgb(4, 3, 16), rgb(10, 6, 30), y / 240.0f);
            col = col + kViolet * (0.6f * std::pow(n, 3.0f)) + rgb(30, 60, 120) * (0.4f * std::pow(m, 4.0f));
            c.at(x, y) = col;
        }
    stars(c, 220, 183, 0.9f);
    const float pcx = 160, pcy = 700, pr = 540;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float d = std::hypot(x - pcx, y - pcy) - pr;
            if (d < 0) {
                const float inside = clamp01(-d / 40.0f);
                c.at(x, y) = mix(rgb(40, 14, 60), rgb(8, 4, 20), inside) + kCyan * (0.5f * std::exp(d / 3.0f));
            } else {
                c.at(x, y) =
                    c.at(x, y) + kCyan * (0.5f * std::exp(-d / 4.0f)) + kMagenta * (0.25f * std::exp(-d / 22.0f));
            }
        }
    return c;
}

Canvas poolSetting()
{ // 19: a courtyard round a pool seen from above and in front
    Canvas c(320, 240);
    // The pool's far edge lies near row 156, columns 100..220, and widens toward the viewer.
    auto poolHalfWidth = [](float y) { return 60.0f + (y - 156.0f) * 1.66f; };
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgb col;
            if (y < 96) { // back wall with arches
                const float ax = std::fmod(x + 1000.0f, 64.0f) - 32.0f;
                const float arch =
                    (y > 30 && std::fabs(ax) < 20 && (y > 52 || std::hypot(ax, y - 52.0f) < 20)) ? 1.0f : 0.0f;
                const float stone = fbm(x / 14.0f, y / 7.0f, 3, 191);
                col = mix(rgb(60, 36, 90), rgb(90, 60, 120), stone);
                const float course = std::fabs(std::fmod(y, 12.0f) - 6.0f);
                col = col * (0.85f + 0.15f * smoothstep(0.0f, 1.5f, 6.0f - course));
                if (arch > 0)
                    col = mix(rgb(10, 8, 40), rgb(30, 20, 70), (96.0f - y) / 66.0f);
                col = col * (0.6f + 0.4f * y / 96.0f);
            } else { // floor tiles in perspective
                const float depth = 80.0f / (float(y) - 70.0f);
                const float fx = (x - 160.0f) * depth / 10.0f, fz = depth * 8.0f;
                const float tx = std::fabs(fx - std::round(fx)), tz = std::fabs(fz - std::round(fz));
                const float grout = std::max(smoothstep(0.05f, 0.0f, tx), smoothstep(0.05f * depth, 0.0f, tz));
                const float tile =
                    hash01(std::uint32_t(int(std::floor(fx)) + 1000), std::uint32_t(int(std::floor(fz)) + 1000), 192);
                col = mix(rgb(120, 90, 130), rgb(160, 130, 150), tile) * (1.0f - 0.6f * grout);
                col = col * (0.55f + 0.45f * clamp01((y - 96.0f) / 144.0f));
            }
            // The pool: a dark basin with a light stone rim.
            const float edge = std::fabs(x - 160.0f) - poolHalfWidth(float(y));
            const float top = 156.0f - y;
            const float outside = std::max(edge / (1.0f + 0.02f * std::max(0.0f, y - 156.0f)), top);
            if (outside < 0)
                col = mix(rgb(8, 30, 60), rgb(4, 12, 30), clamp01(-outside / 30.0f));
            else if (outside < 5)
                col = mix(rgb(230, 220, 235), rgb(180, 170, 195), outside / 5.0f);
            c.at(x, y) = col;
        }
    // Lanterns on the wall.
    for (int i = 0; i < 5; ++i) {
        const float x = 32.0f + i * 64.0f;
        c.addGlow(x, 20, 3, rgb(255, 230, 190));
        c.addGlow(x, 20, 18, kOrange * 0.4f);
    }
    return c;
}

Canvas mosaic()
{ // 20: pool-floor mosaic with strong detail
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int tx = x / 8, ty = y / 8;
            const float jitter = hash01(tx, ty, 201);
            const float cxr = (tx * 8 + 4) - 128.0f, cyr = (ty * 8 + 4) - 128.0f;
            const float r = std::hypot(cxr, cyr), a = std::atan2(cyr, cxr);
            // A sun mosaic: rays and rings in warm tiles over blue and turquoise.
            const bool ray = std::cos(a * 12.0f) > 0.55f && r < 112 && r > 36;
            const bool disc = r < 30;
            const bool ring = std::fabs(r - 118) < 5;
            Rgb col = mix(rgb(20, 90, 170), rgb(40, 170, 200), jitter);
            if (ray)
                col = mix(kOrange, rgb(255, 200, 80), jitter);
            if (disc)
                col = mix(rgb(255, 220, 120), rgb(255, 160, 60), jitter * (r / 30.0f));
            if (ring)
                col = mix(kMagenta, rgb(200, 40, 140), jitter);
            const int gx = x % 8, gy = y % 8;
            const bool grout = gx == 0 || gy == 0;
            const float shade = 0.85f + 0.15f * ((gx + gy) / 14.0f);
            c.at(x, y) = grout ? rgb(230, 235, 240) * 0.75f : col * shade;
        }
    return c;
}

Canvas dropEmblem()
{ // 21: a drop and the word
    Canvas c(100, 90);
    Mask drop(100, 90);
    maskDisc(drop, 50, 38, 17);
    maskPolygon(drop, {50, 6, 65, 30, 35, 30});
    c.addMask(blurred(drop, 5), 0, 0, kCyan * 0.8f);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            c.at(x, y) = c.at(x, y) + mix(kChrome, rgb(30, 120, 220), clamp01((y - 6) / 50.0f)) * drop.at(x, y) * 0.9f;
    c.addGlow(44, 36, 4, kChrome * 0.8f);
    glowText(c, "RIPPLE", 50, 76, 86, 16, kChrome, kCyan, kCyan * 0.5f, 3, 1);
    return c;
}

Canvas stencil(int which)
{ // 22, 23, 24: red shapes on black, inside rows 0..249
    Canvas c(256, 256);
    Mask m(256, 256);
    if (which == 0) {
        maskRing(m, 128, 124, 70, 14);
    } else if (which == 1) {
        maskPolygon(m, starPoints(128, 126, 5, 92, 38, 0.0f));
    } else {
        const int size = fitTextSize("WAVE", 220, 90);
        const Mask t = textMask("WAVE", size);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                m.at(128 - t.width / 2 + x, 124 - t.height / 2 + y) = t.at(x, y);
    }
    c.addMask(m, 0, 0, rgb(255, 0, 0));
    return c;
}

Canvas verticalPattern()
{ // 26: a strip of stacked diamonds
    Canvas c(100, 240);
    Mask m(100, 240), f(100, 240);
    for (int k = 0; k < 8; ++k) {
        const float y = 15.0f + k * 30.0f;
        maskPolygon(f, {50, y - 13, 63, y, 50, y + 13, 37, y});
        maskLine(m, 20, y - 15, 80, y + 15, 1.0f, 0.5f);
        maskLine(m, 80, y - 15, 20, y + 15, 1.0f, 0.5f);
    }
    maskLine(m, 10, 0, 10, 239, 2.0f);
    maskLine(m, 90, 0, 90, 239, 2.0f);
    for (int y = 0; y < 240; ++y) {
        const Rgb tint = mix(kMagenta, kCyan, 0.5f + 0.5f * std::sin(y / 38.0f));
        for (int x = 0; x < 100; ++x)
            c.at(x, y) = tint * (m.at(x, y) * 0.7f) + mix(kChrome, tint, 0.5f) * (f.at(x, y) * 0.8f);
    }
    Mask both = m;
    for (std::size_t i = 0; i < both.v.size(); ++i)
        both.v[i] = std::max(m.v[i], f.v[i]);
    c.addMask(blurred(both, 6), 0, 0, kViolet * 1.4f);
    return c;
}

// 27: colour that depends only on (u + v) mod 255, so both scroll windows loop seamlessly.
Canvas diagonalBands()
{
    Canvas c(256, 512);
    std::array<Rgb, 255> ramp;
    for (int k = 0; k < 255; ++k) {
        const float p = k / 255.0f;
        const float band = 0.5f + 0.5f * std::cos(p * 2 * kPi * 5); // five bands per period
        const float edge = std::pow(band, 3.0f);
        const Rgb hue = hsv(0.62f + 0.3f * std::sin(p * 2 * kPi), 0.75f, 1.0f);
        ramp[static_cast<std::size_t>(k)] = hue * (0.08f + 0.55f * edge) + kChrome * (0.25f * std::pow(band, 24.0f));
    }
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 256; ++u)
            c.at(u, v) = ramp[static_cast<std::size_t>((u + v) % 255)];
    return c;
}

Canvas darkViolet()
{ // 28: dark, soft light from the upper right
    Canvas c(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float n = fbm(x / 70.0f, y / 70.0f, 4, 281);
            const float diag = std::pow(0.5f + 0.5f * std::sin((x - y) / 9.0f), 20.0f);
            c.at(x, y) = mix(rgb(6, 4, 20), rgb(26, 10, 48), n) + kViolet * (0.12f * diag);
        }
    c.addGlow(290, 20, 120, rgb(60, 30, 100) * 0.5f);
    vignette(c, 0.5f);
    return c;
}

} // namespace

const ImageInfo &imageInfo(int n)
{
    if (n < 1 || n > kImageCount)
        throw std::out_of_range("image number outside 1..28");
    return kImageTable[static_cast<std::size_t>(n)];
}

Canvas makeImage(int n)
{
    switch (n) {
    case 1:
        return titleCard();
    case 2:
        return zoomBackground();
    case 3:
        return sunburst();
    case 4:
        return calmPattern();
    case 5:
        return sceneTwoBanner();
    case 6:
        return beatStrip();
    case 7:
        return emblem(95, 75, 32, false);
    case 8:
        return chromeMap();
    case 9:
        return warmMetalMap();
    case 10:
        return colourTexture();
    case 11:
        return banner(216, 84, "ORBITS", kMagenta, 3);
    case 12:
        return burst();
    case 13:
        return darkRings();
    case 14:
        return banner(201, 63, "LATTICE", kCyan, 2);
    case 15:
        return emblem(246, 133, 52, true);
    case 16:
        return blueChromeMap();
    case 17:
        return deepGrid();
    case 18:
        return spaceHorizon();
    case 19:
        return poolSetting();
    case 20:
        return mosaic();
    case 21:
        return dropEmblem();
    case 22:
        return stencil(0);
    case 23:
        return stencil(1);
    case 24:
        return stencil(2);
    case 25:
        return banner(271, 47, "REFLECTIONS", kOrange, 2);
    case 26:
        return verticalPattern();
    case 27:
        return diagonalBands();
    case 28:
        return darkViolet();
    default:
        throw std::out_of_range("image number outside 1..28");
    }
}

} // namespace gen
