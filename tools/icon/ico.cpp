// The .ico container: a directory of entries, then each image, little-endian throughout.
#include "ico.h"

#include <stdexcept>
#include <string>

#include "mark.h"

namespace icon {

namespace {

void put16(std::vector<std::uint8_t> &out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// An icon's bitmap: a BITMAPINFOHEADER whose height counts the colour rows and the mask's,
// the colour rows bottom-up as blue, green, red, alpha, then the 1-bit mask (all clear: the
// mark is opaque), each mask row padded to 32 bits.
std::vector<std::uint8_t> iconBitmap(const std::vector<std::uint32_t> &mark, int size)
{
    std::vector<std::uint8_t> out;
    put32(out, 40);                      // header size
    put32(out, std::uint32_t(size));     // width
    put32(out, std::uint32_t(size * 2)); // colour rows and mask rows
    put16(out, 1);                       // planes
    put16(out, 32);                      // bits per pixel
    put32(out, 0);                       // uncompressed
    const std::uint32_t maskRow = std::uint32_t((size + 31) / 32 * 4);
    put32(out, std::uint32_t(size * size * 4) + maskRow * std::uint32_t(size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = mark[std::size_t(y) * std::size_t(size) + std::size_t(x)];
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c >> 16));
            out.push_back(0xFF);
        }
    out.resize(out.size() + std::size_t(maskRow) * std::size_t(size), 0);
    return out;
}

} // namespace

std::vector<std::uint8_t> encodeIco(const std::vector<int> &sizes)
{
    if (sizes.empty() || sizes.size() > 0xFFFF)
        throw std::invalid_argument("an icon file holds 1 to 65535 images");
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : sizes) {
        if (size < 1 || size > 256)
            throw std::invalid_argument("an icon file holds images of 1 to 256 pixels, not " + std::to_string(size));
        const std::vector<std::uint32_t> mark = drawMark(size);
        images.push_back(iconBitmap(mark, size));
    }

    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, unsigned(sizes.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(std::uint8_t(sizes[i] & 0xFF)); // 256 is written as 0
        out.push_back(std::uint8_t(sizes[i] & 0xFF));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 32); // bits per pixel
        put32(out, std::uint32_t(images[i].size()));
        put32(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const std::vector<std::uint8_t> &image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

} // namespace icon
