// tarvinox-icon: the desktop icon made from the title card. Reads image 1 (the demo's image
// format, 320x240) and writes a 256x256 PNG: the card scaled down to 256x192 by area
// averaging, with black bands above and below, as the demo shows it on a square screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_files.h"

namespace {

constexpr int kCardWidth = 320;
constexpr int kCardHeight = 240;
constexpr int kIconSize = 256;
constexpr int kHeaderBytes = 18;

// The title card as 0x00RRGGBB pixels, top row first.
std::vector<std::uint32_t> readCard(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t rowBytes = std::size_t(kCardWidth) * 3;
    if (bytes.size() < kHeaderBytes + rowBytes * kCardHeight)
        throw std::runtime_error("cannot read a 320x240 image from " + path);
    std::vector<std::uint32_t> card(std::size_t(kCardWidth) * kCardHeight);
    for (int y = 0; y < kCardHeight; ++y) {
        // The file holds the bottom row first.
        const unsigned char *row = bytes.data() + kHeaderBytes + std::size_t(kCardHeight - 1 - y) * rowBytes;
        for (int x = 0; x < kCardWidth; ++x) {
            const unsigned char *p = row + 3 * x;
            card[std::size_t(y) * kCardWidth + std::size_t(x)] = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    }
    return card;
}

// How much of source pixel s (of `from`) falls into target pixel t (of `to`), in 1/to units
// of a source pixel: the overlap of [s*to, (s+1)*to) and [t*from, (t+1)*from).
long overlap(int s, int t, int from, int to)
{
    const long lo = std::max(long(s) * to, long(t) * from);
    const long hi = std::min(long(s + 1) * to, long(t + 1) * from);
    return hi > lo ? hi - lo : 0;
}

// Area-averaged reduction of a width x height picture to outW x outH, rounded to nearest.
std::vector<std::uint32_t> shrink(const std::vector<std::uint32_t> &in, int width, int height, int outW, int outH)
{
    std::vector<std::uint32_t> out(std::size_t(outW) * std::size_t(outH));
    for (int ty = 0; ty < outH; ++ty) {
        const int y0 = ty * height / outH;
        const int y1 = std::min(height, ((ty + 1) * height + outH - 1) / outH);
        for (int tx = 0; tx < outW; ++tx) {
            const int x0 = tx * width / outW;
            const int x1 = std::min(width, ((tx + 1) * width + outW - 1) / outW);
            long sum[3] = {0, 0, 0};
            long total = 0;
            for (int y = y0; y < y1; ++y) {
                const long wy = overlap(y, ty, height, outH);
                for (int x = x0; x < x1; ++x) {
                    const long w = wy * overlap(x, tx, width, outW);
                    const std::uint32_t p = in[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    sum[0] += w * long(p >> 16 & 0xFF);
                    sum[1] += w * long(p >> 8 & 0xFF);
                    sum[2] += w * long(p & 0xFF);
                    total += w;
                }
            }
            std::uint32_t q = 0;
            for (long channel : sum)
                q = q << 8 | std::uint32_t((channel + total / 2) / total);
            out[std::size_t(ty) * std::size_t(outW) + std::size_t(tx)] = q;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: tarvinox-icon DATA1.DAT ICON.PNG\n", stderr);
        return 2;
    }
    try {
        const std::vector<std::uint32_t> card = readCard(argv[1]);
        const int shownHeight = kIconSize * kCardHeight / kCardWidth; // 192: the 4:3 shape kept
        const std::vector<std::uint32_t> shown = shrink(card, kCardWidth, kCardHeight, kIconSize, shownHeight);
        std::vector<std::uint32_t> icon(std::size_t(kIconSize) * kIconSize, 0);
        const int top = (kIconSize - shownHeight) / 2;
        for (int y = 0; y < shownHeight; ++y)
            for (int x = 0; x < kIconSize; ++x)
                icon[std::size_t(top + y) * kIconSize + std::size_t(x)] = shown[std::size_t(y) * kIconSize + std::size_t(x)];
        const std::vector<std::uint8_t> png = imagefiles::encodePng(icon.data(), kIconSize, kIconSize);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvinox-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
