// tarvinox-assetgen: writes the demo's data files data1.dat ... data29.dat into a folder.
//
//   tarvinox-assetgen OUTDIR [--contact-sheet FILE.png] [--wav FILE.wav] [--piano-roll FILE.png]
#include "common/data_files.h"
#include "contact_sheet.h"
#include "image_files.h"
#include "images.h"
#include "music.h"
#include "piano_roll.h"
#include "xm_writer.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Replaces the whole file if it already exists. Failure is thrown, so main's one handler ends the
// run at the first file that can't be written.
void writeFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This one test covers a failed open too: the stream stays in its failed state and the write
    // does nothing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Returns 2 for a bad command line, so a calling script can tell it from the 1 of a run that
// failed.
int usage()
{
    std::fprintf(
        stderr,
        "usage: tarvinox-assetgen OUTDIR [--contact-sheet FILE.png] [--wav FILE.wav] [--piano-roll FILE.png]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string outDir, sheetPath, wavPath, rollPath;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the i + 1 test, then the '-' test below,
        // and ends in usage().
        if (!std::strcmp(argv[i], "--contact-sheet") && i + 1 < argc)
            sheetPath = argv[++i];
        else if (!std::strcmp(argv[i], "--wav") && i + 1 < argc)
            wavPath = argv[++i];
        else if (!std::strcmp(argv[i], "--piano-roll") && i + 1 < argc)
            rollPath = argv[++i];
        else if (argv[i][0] != '-' && outDir.empty())
            outDir = argv[i];
        else
            return usage();
    }
    if (outDir.empty())
        return usage();
    try {
        std::filesystem::create_directories(outDir);
        // Kept in order for the contact sheet, image n at index n - 1.
        std::vector<gen::Canvas> images;
        for (int n = 1; n <= kImageCount; ++n) {
            // The reference holds only until the next emplace_back, which may move the vector's
            // storage.
            const gen::Canvas &image = images.emplace_back(gen::makeImage(n));
            // The demo creates each surface at its table size and never reads a file's header.
            const ImageInfo &info = gen::imageInfo(n);
            if (image.width != info.width || image.height != info.height)
                throw std::runtime_error("image " + std::to_string(n) + " is drawn at " + std::to_string(image.width) +
                                         "x" + std::to_string(image.height) + ", the image table says " +
                                         std::to_string(info.width) + "x" + std::to_string(info.height));
            writeFile(std::filesystem::path(outDir) / dataFileName(n),
                      imagefiles::encodeTga(gen::toPixels(image).data(), image.width, image.height));
        }
        // The encoded bytes are kept because the WAV and the piano roll are both made from them,
        // not from the score.
        const std::vector<std::uint8_t> module = xm::writeXm(gen::makeSoundtrack());
        writeFile(std::filesystem::path(outDir) / dataFileName(kSoundtrackFile), module);
        // The optional paths are used as given, not placed under outDir.
        if (!sheetPath.empty())
            writeFile(sheetPath, gen::contactSheet(images));
        if (!wavPath.empty())
            writeFile(wavPath, gen::renderWav(module));
        if (!rollPath.empty())
            writeFile(rollPath, gen::pianoRollSheet(module));
    } catch (const std::exception &e) {
        // Files written before the failure stay in the folder.
        std::fprintf(stderr, "tarvinox-assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
