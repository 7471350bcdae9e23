// A temporary working folder with a data/ folder of small, valid data files for whole runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/pixel.h"

// Writes an image file in the demo's format: an 18-byte TGA header, then bottom-up BGR rows.
void writeImageFile(const std::string &path, int width, int height, const std::vector<Pixel32> &pixels);

// The colour every pixel of fixture image `slot` has.
Pixel32 fixtureColour(int slot);

// An XM module of 36 silent instruments, one 64-row pattern, no notes: the player loads it and
// accepts syncs, and no marker ever sounds by itself.
std::vector<std::uint8_t> makeSilentModule();

class DataFolder {
public:
    // Creates the folder with data/data1.dat .. data28.dat (each of its slot's size, one colour)
    // and, when withModule is true, data/data29.dat; then makes it the working directory.
    explicit DataFolder(bool withModule = true);
    // Returns to the previous working directory and removes the folder.
    ~DataFolder();
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(int n) const; // data/dataN.dat inside the folder
    void remove(int n);
    void write(int n, const std::vector<std::uint8_t> &bytes);

private:
    std::string path_;
    std::string previous_;
};
