// Where the demo's 320x240 picture lies in a captured frame: scaled by nearest neighbour,
// by a whole multiple or to the largest 4:3 size a given frame holds, with black bars around.
#pragma once

#include <cstdint>
#include <vector>

namespace capture {

struct Framing {
    int width = 0, height = 0;               // the frame
    int left = 0, top = 0;                   // the picture's top-left corner in the frame
    int pictureWidth = 0, pictureHeight = 0; // the scaled picture
    bool bars() const { return pictureWidth != width || pictureHeight != height; }
};

// The picture scaled by a whole number, filling the frame.
Framing wholeMultiple(int scale);

// The largest picture of the 320x240 shape (rounded down to even sizes, which H.264 needs)
// that fits a width x height frame, centred: 1920x1080 holds 1440x1080 between bars 240 wide.
Framing fitted(int width, int height);

// The frame of a 320x240 picture into `out` (resized): target column x of the picture takes
// source column x * 320 / pictureWidth, rows alike, so at 4.5x the source pixels alternate
// five and four wide; the bars are black.
void frameInto(const std::uint32_t *pixels, const Framing &framing, std::vector<std::uint32_t> &out);

} // namespace capture
