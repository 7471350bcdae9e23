// Writes the fuzzers' small seed files: a few image files (the first byte picks the image size)
// and a few XM modules made with the XM writer. Usage: fuzz_make_seeds CORPUS_DIR
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image_files.h"
#include "xm_writer.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// An image seed: the slot byte (slot - 1 selects the slot), an 18-byte TGA header, then
// `pixelBytes` bytes of a gradient.
std::vector<std::uint8_t> imageSeed(int slot, int width, int height, std::size_t pixelBytes)
{
    std::vector<std::uint8_t> bytes = {std::uint8_t(slot - 1)};
    const std::array<std::uint8_t, 18> header = imagefiles::tgaHeader(width, height);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (std::size_t i = 0; i < pixelBytes; ++i)
        bytes.push_back(std::uint8_t(i * 7 + i / 3));
    return bytes;
}

xm::Instrument shortInstrument(int n)
{
    xm::Instrument instrument;
    instrument.name = "i" + std::to_string(n);
    xm::Sample sample;
    for (int i = 0; i < 32; ++i)
        sample.data.push_back(std::int16_t((i % 8 - 4) * 2000));
    if (n % 2 == 0) {
        sample.loop = xm::Loop::forward;
        sample.loopStart = 8;
        sample.loopLength = 16;
    }
    instrument.samples.push_back(sample);
    instrument.volumeEnvelope.points = {{0, 64}, {4, 32}, {12, 0}};
    return instrument;
}

// The markers' instruments 1 and 36 struck among others, with note delays, tone portamento,
// notes without an instrument, a speed change, a pattern break and a jump.
std::vector<std::uint8_t> markerModule()
{
    xm::Module module;
    module.name = "markers";
    module.channels = 4;
    for (int i = 1; i <= 36; ++i)
        module.instruments.push_back(shortInstrument(i));
    xm::Pattern a(16, 4), b(16, 4);
    a.at(0, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    a.at(0, 1) = {xm::note(4, 4), 36, xm::setVolume(48), 0, 0};
    a.at(2, 1) = {xm::note(4, 4), 0, 0, 0, 0};
    a.at(4, 2) = {xm::note(7, 3), 36, 0, xm::kEffExtended, 0xD3};
    a.at(6, 2) = {xm::note(9, 3), 0, 0, xm::kEffTonePorta, 0x20};
    a.at(8, 3) = {xm::note(0, 5), 2, 0, xm::kEffSpeed, 3};
    a.at(10, 0) = {xm::note(2, 4), 36, 0, xm::kEffExtended, 0xD9};
    a.at(12, 3) = {xm::kNoteOff, 0, 0, 0, 0};
    a.at(14, 0) = {0, 0, 0, xm::kEffBreak, 0x04};
    b.at(0, 0) = {xm::note(0, 4), 1, 0, xm::kEffSpeed, 0x90};
    b.at(4, 1) = {xm::note(5, 4), 35, 0, 0, 0};
    b.at(8, 2) = {xm::note(7, 4), 36, 0, 0, 0};
    b.at(15, 3) = {0, 0, 0, xm::kEffJump, 0x02};
    module.patterns = {a, b};
    module.order = {0, 1, 0};
    return xm::writeXm(module);
}

// A song that loops back on itself: a pattern loop inside, then a jump to the start.
std::vector<std::uint8_t> loopingModule()
{
    xm::Module module;
    module.name = "loops";
    module.channels = 2;
    for (int i = 1; i <= 2; ++i)
        module.instruments.push_back(shortInstrument(i));
    xm::Pattern p(8, 2);
    p.at(0, 0) = {xm::note(0, 4), 1, 0, xm::kEffExtended, 0x60};
    p.at(3, 0) = {xm::note(3, 4), 2, 0, xm::kEffExtended, 0x62};
    p.at(7, 1) = {0, 0, 0, xm::kEffJump, 0x00};
    module.patterns = {p};
    module.order = {0};
    return xm::writeXm(module);
}

// The smallest song: one instrument struck once.
std::vector<std::uint8_t> tinyModule()
{
    xm::Module module;
    module.name = "tiny";
    module.channels = 1;
    module.instruments.push_back(shortInstrument(1));
    xm::Pattern p(4, 1);
    p.at(0, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    module.patterns = {p};
    module.order = {0};
    return xm::writeXm(module);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "image");
    fs::create_directories(root / "module");
    writeFile(root / "image" / "empty-2", {1});
    writeFile(root / "image" / "header-only-12", imageSeed(12, 64, 64, 0));
    writeFile(root / "image" / "whole-12", imageSeed(12, 64, 64, 64 * 64 * 3));
    writeFile(root / "image" / "short-row-5", imageSeed(5, 165, 77, 165 * 3 * 2 + 100));
    writeFile(root / "image" / "lying-header-7", imageSeed(7, 4000, 1, 95 * 75 * 3 + 26));
    writeFile(root / "module" / "markers.xm", markerModule());
    writeFile(root / "module" / "loops.xm", loopingModule());
    writeFile(root / "module" / "tiny.xm", tinyModule());
    return 0;
}
