// The demo's data files: dataN.dat for N from 1 to 28 holds image slot N (image_table.h), and
// the one after the images, data29.dat, holds the soundtrack. The build reads the count from
// this file too (src/common/CMakeLists.txt): the generator's output, the install and the
// browser's site list all follow it.
#pragma once

#include <string>

#include "common/image_table.h"

constexpr int kSoundtrackFile = kImageCount + 1;
// The files, data1.dat ... data29.dat. Written as a number for the build to read.
constexpr int kDataFileCount = 29;
static_assert(kDataFileCount == kSoundtrackFile, "the soundtrack is the last data file");

// The name of data file n, 1 to kDataFileCount: "data<n>.dat".
inline std::string dataFileName(int n) { return "data" + std::to_string(n) + ".dat"; }
