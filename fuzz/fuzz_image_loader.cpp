// Fuzzes the image loader: any file contents and length, loaded into a surface of each image
// size the demo uses. The first input byte picks the size; the rest is the file. Every pixel
// must come out as the file's bytes where the file reaches it, and black where it does not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "common/image_table.h"
#include "platform/ptc/ptc.h"
#include "shell/loader.h"

namespace {

std::string &filePath()
{
    static std::string path;
    return path;
}

void removeFile() { std::remove(filePath().c_str()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    filePath() = "/tmp/tarvinox-fuzz-image-" + std::to_string(::getpid()) + ".dat";
    std::atexit(removeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const ImageInfo image = kImageTable[std::size_t(1 + data[0] % kImageCount)];
    const std::uint8_t *file = data + 1;
    const std::size_t length = size - 1;

    std::FILE *out = std::fopen(filePath().c_str(), "wb");
    if (!out)
        std::abort();
    if (length != 0 && std::fwrite(file, 1, length, out) != length)
        std::abort();
    std::fclose(out);

    ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    ptc::Surface surface(image.width, image.height, format);
    loadImage(surface, filePath().c_str());

    // File byte 18 + (r * width + x) * 3 + c is channel c (blue, green, red) of pixel x of the
    // r-th row from the bottom.
    const auto *pixels = static_cast<const std::uint32_t *>(surface.lock());
    const std::size_t width = std::size_t(image.width);
    const std::size_t height = std::size_t(image.height);
    for (std::size_t r = 0; r < height; ++r) {
        const std::uint32_t *row = pixels + (height - 1 - r) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = 18 + (r * width + x) * 3;
            std::uint32_t expected = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                if (at + c < length)
                    expected |= std::uint32_t(file[at + c]) << (8 * c);
            }
            if (row[x] != expected) {
                std::fprintf(stderr, "%dx%d: pixel (%zu, %zu) is %08X, expected %08X\n", image.width, image.height, x,
                             height - 1 - r, unsigned(row[x]), unsigned(expected));
                std::abort();
            }
        }
    }
    surface.unlock();
    return 0;
}
