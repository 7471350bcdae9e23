// The image loader: one read per row, one conversion per image.
#include "shell/loader.h"

#include <cstdio>
#include <cstdint>
#include <memory>

#include "platform/ptc/ptc.h"

namespace {

constexpr long kHeaderBytes = 18;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

void loadImage(ptc::Surface &surface, const char *fileName)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file)
        throw ptc::DynamicError("could not load image");

    if (std::fseek(file.get(), kHeaderBytes, SEEK_SET) != 0)
        throw ptc::DynamicError("could not load image");

    const int width = surface.width();
    const int height = surface.height();
    const std::size_t rowBytes = std::size_t(width) * 3;

    // Cleared first, so whatever a short file does not reach comes out black.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[rowBytes * std::size_t(height)]());

    // The file holds the bottom row first: it lands in the last row of the buffer. A short
    // file ends the reading; a read that fails (a folder, an I/O error) is an unloadable image.
    for (int y = height - 1; y >= 0; --y) {
        if (std::fread(buffer.get() + std::size_t(y) * rowBytes, 1, rowBytes, file.get()) < rowBytes)
            break;
    }
    if (std::ferror(file.get()))
        throw ptc::DynamicError("could not load image");

    ptc::Palette palette;
    ptc::Format format(24, 0xFF0000, 0xFF00, 0xFF, 0);
    surface.load(buffer.get(), width, height, int(rowBytes), format, palette);
}
