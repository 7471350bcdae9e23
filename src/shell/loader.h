// Fills an image surface from a data file: an 18-byte header, then bottom-up rows of 24-bit BGR pixels.
#pragma once

namespace ptc {
class Surface;
}

// Reads as many rows as the surface is high, each as many pixels as it is wide; the file's
// header is never read. Throws ptc::DynamicError("could not load image") when the file cannot
// be opened or read (a folder, an I/O error). Pixels that a short file does not reach stay black.
void loadImage(ptc::Surface &surface, const char *fileName);
