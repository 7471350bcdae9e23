// tarvinox-icon: writes the desktop icon at every hicolor size into a theme folder,
// FOLDER/NxN/apps/tarvinox.png for N = 16, 32, 48, 64, 128, 256, and, when a second file is
// named, the Windows program's icon: all those sizes in one .ico.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ico.h"
#include "image_files.h"
#include "mark.h"

namespace {

void writeFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: tarvinox-icon THEME-FOLDER [ICO-FILE]\n", stderr);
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
            writeFile(path, png);
        }
        if (argc == 3)
            writeFile(argv[2], icon::encodeIco({std::begin(icon::kSizes), std::end(icon::kSizes)}));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvinox-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
