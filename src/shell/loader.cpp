// The image loader: one read per row, one conversion per image.
#include "shell/loader.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/ptc/ptc.h"

namespace {

constexpr long kHeaderBytes = 18;

[[noreturn]] void fail(ImageLoadReport *report, const std::string &trouble)
{
    if (report)
        report->trouble = trouble;
    throw ptc::DynamicError("could not load image");
}

} // namespace

void loadImage(ptc::Surface &surface, const std::filesystem::path &fileName, ImageLoadReport *report)
{
    platform::DataFile opened = platform::openDataFile(fileName);
    std::FILE *file = opened.file.get();
    if (!file)
        fail(report, opened.trouble);

    // The file's size, to tell how much of the picture a short file lacks.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, kHeaderBytes, SEEK_SET) != 0)
        fail(report, "it cannot be read");

    const int width = surface.width();
    const int height = surface.height();
    const std::size_t rowBytes = std::size_t(width) * 3;

    // Cleared first, so whatever a short file does not reach comes out black.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[rowBytes * std::size_t(height)]());

    // The file holds the bottom row first: it lands in the last row of the buffer. A short
    // file ends the reading; a read that fails (an I/O error) is an unloadable image.
    for (int y = height - 1; y >= 0; --y) {
        if (std::fread(buffer.get() + std::size_t(y) * rowBytes, 1, rowBytes, file) < rowBytes)
            break;
    }
    if (std::ferror(file))
        fail(report, "it cannot be read");

    const std::size_t expected = std::size_t(kHeaderBytes) + rowBytes * std::size_t(height);
    if (report)
        report->missingBytes = std::size_t(size) < expected ? expected - std::size_t(size) : 0;

    ptc::Palette palette;
    ptc::Format format(24, 0xFF0000, 0xFF00, 0xFF, 0);
    surface.load(buffer.get(), width, height, int(rowBytes), format, palette);
}
