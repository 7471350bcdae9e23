// Fills an image surface from a data file: an 18-byte header, then bottom-up rows of 24-bit BGR pixels.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ptc {
class Surface;
}

// What a load found amiss.
struct ImageLoadReport {
    std::string trouble;          // why the file could not be loaded (set before the throw)
    std::size_t missingBytes = 0; // how far the file falls short of the header and the picture
};

// Reads as many rows as the surface is high, each as many pixels as it is wide; the file's
// header is never read. Throws ptc::DynamicError("could not load image") when the file cannot
// be opened or read (missing, a folder, a named pipe or device, an I/O error), saying why in
// report->trouble. Pixels that a short file does not reach stay black, and report->missingBytes
// says how many bytes it lacked.
void loadImage(ptc::Surface &surface, const std::filesystem::path &file, ImageLoadReport *report = nullptr);
