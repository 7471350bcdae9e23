// tarvinox-icon: writes the desktop icon at every hicolor size into a theme folder,
// FOLDER/NxN/apps/tarvinox.png for N = 16, 32, 48, 64, 128, 256.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "image_files.h"
#include "mark.h"

// Draws the mark afresh for each size in icon::kSizes, encodes it as PNG and writes it below the
// folder given as the one argument, creating missing folders and replacing an existing icon. The
// first failure ends the run with status 1 and leaves the sizes already written; a wrong argument
// count gives 2.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: tarvinox-icon THEME-FOLDER\n", stderr);
        return 2;
    }
    try {
        for (int size : icon::kSizes) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
            std::filesystem::create_directories(folder);
            const std::vector<std::uint32_t> mark = icon::drawMark(size);
            const std::vector<std::uint8_t> png = imagefiles::encodePng(mark.data(), size, size);
            const std::filesystem::path path = folder / "tarvinox.png";
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
            // A failed open also leaves the stream in a failed state, so this test covers opening
            // as well.
            if (!out)
                throw std::runtime_error("cannot write " + path.string());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvinox-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
