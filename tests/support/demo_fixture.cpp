// Fixture data folders for whole offline runs.
#include "demo_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/image_table.h"
#include "image_files.h"
#include "xm_writer.h"

namespace fs = std::filesystem;

namespace {

// Truncating lets write() replace a file the constructor already made, and binary mode keeps the
// bytes exactly as given.
void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

void writeImageFile(const std::string &path, int width, int height, const std::vector<Pixel32> &pixels)
{
    writeBytes(path, imagefiles::encodeTga(pixels.data(), width, height));
}

Pixel32 fixtureColour(int slot)
{
    // Slot 1 gives (9, 248, 37) and slot 28 gives (252, 59, 12): red and green stay within a byte
    // up to slot 28, while blue, 1036 there, needs the mask.
    return pack(std::uint32_t(slot) * 9u, 255u - std::uint32_t(slot) * 7u, (std::uint32_t(slot) * 37u) & 0xFFu);
}

std::vector<std::uint8_t> makeSilentModule()
{
    xm::Module module;
    module.name = "silence";
    module.channels = 2;
    module.patterns.emplace_back(64, 2);
    module.order = {0};
    for (int i = 1; i <= 36; ++i) {
        xm::Instrument instrument;
        instrument.name = "silent " + std::to_string(i);
        xm::Sample sample;
        sample.data.assign(64, 0);
        instrument.samples.push_back(sample);
        module.instruments.push_back(instrument);
    }
    return xm::writeXm(module);
}

DataFolder::DataFolder(bool withModule)
{
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal; path_ then takes its own copy of the name.
    char pattern[] = "/tmp/tarvinox-run-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = made;
    fs::create_directory(path_ + "/data");
    for (int slot = 1; slot <= kImageCount; ++slot) {
        const ImageInfo size = kImageTable[std::size_t(slot)];
        std::vector<Pixel32> pixels(std::size_t(size.width) * std::size_t(size.height), fixtureColour(slot));
        writeImageFile(file(slot), size.width, size.height, pixels);
    }
    if (withModule)
        write(29, makeSilentModule());
    // The demo opens its files by relative path, such as data/data29.dat, so the folder has to be
    // the working directory. The old one is noted first, for the destructor.
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

DataFolder::~DataFolder()
{
    // The folder is left before it is removed, and the error_code overloads report a failure here
    // instead of throwing out of a destructor.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string DataFolder::file(int n) const { return path_ + "/data/data" + std::to_string(n) + ".dat"; }

void DataFolder::remove(int n) { fs::remove(file(n)); }

void DataFolder::write(int n, const std::vector<std::uint8_t> &bytes) { writeBytes(file(n), bytes); }
