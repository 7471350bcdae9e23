// The nearest-neighbour scaler of captured frames, with bars.
#include "framing.h"

#include <algorithm>
#include <cstring>

#include "timeline.h"

namespace capture {

// Works out the target rectangle first, then fills it by sampling. wholeMultiple and fitted each
// return a Framing whose picture lies inside the frame, and frameInto relies on that, as it checks
// no bounds itself. A scale of 3 gives a 960x720 frame without bars.
Framing wholeMultiple(int scale)
{
    const int width = kFrameWidth * scale;
    const int height = kFrameHeight * scale;
    return {width, height, 0, 0, width, height};
}

Framing fitted(int width, int height)
{
    // Height is held to 3/4 of the width, so the width derived from it cannot exceed the frame.
    // For 500x400, 375 is rounded down to 374, the width becomes 498, and the margins are 1 and
    // 13.
    const int pictureHeight = std::min(height, width * 3 / 4) & ~1;
    const int pictureWidth = pictureHeight * 4 / 3 & ~1;
    return {width, height, (width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
}

void frameInto(const std::uint32_t *pixels, const Framing &framing, std::vector<std::uint32_t> &out)
{
    const std::size_t width = std::size_t(framing.width);
    if (framing.bars())
        out.assign(width * std::size_t(framing.height), 0);
    else
        out.resize(width * std::size_t(framing.height));
    std::vector<int> column(std::size_t(framing.pictureWidth));
    for (int x = 0; x < framing.pictureWidth; ++x)
        column[std::size_t(x)] = int(std::int64_t(x) * kFrameWidth / framing.pictureWidth);
    int madeFrom = -1; // the source row of the last row written
    for (int y = 0; y < framing.pictureHeight; ++y) {
        std::uint32_t *row = out.data() + std::size_t(framing.top + y) * width + std::size_t(framing.left);
        const int sourceY = int(std::int64_t(y) * kFrameHeight / framing.pictureHeight);
        // madeFrom starts at -1, so the first row is always sampled and the copy never reads above
        // the picture.
        if (sourceY == madeFrom) {
            // The same source row as the row above: copy it.
            std::memcpy(row, row - width, std::size_t(framing.pictureWidth) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t *source = pixels + std::size_t(sourceY) * kFrameWidth;
        for (int x = 0; x < framing.pictureWidth; ++x)
            row[x] = source[column[std::size_t(x)]];
        madeFrom = sourceY;
    }
}

} // namespace capture
