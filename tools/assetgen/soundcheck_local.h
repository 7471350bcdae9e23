// The sound check's reading of a module's cells, shared by its measures of the file and of
// the writing.
#pragma once

#include <cstdint>
#include <vector>

namespace openmpt {
class module;
}

namespace soundcheck {

struct Cell {
    unsigned note = 0, ins = 0, vol = 0, eff = 0, par = 0;
    bool operator==(const Cell &o) const
    {
        return note == o.note && ins == o.ins && vol == o.vol && eff == o.eff && par == o.par;
    }
    bool strikes() const { return note >= 1 && note <= 96; }
};

// The cells as played, once through the order: row r, channel c at cells[r * channels + c].
// Rows last rowSeconds each, at the header's speed and tempo (changes in the patterns are not
// followed).
struct Grid {
    int channels = 0, rows = 0;
    double rowSeconds = 0;
    std::vector<Cell> cells;
    const Cell &at(int row, int channel) const
    {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) +
                     static_cast<std::size_t>(channel)];
    }
};

// Renders the module from where it stands to its end: interleaved stereo at the rate.
std::vector<float> renderToEnd(openmpt::module &mod, int rate);

// Throws std::runtime_error on a file it cannot read.
Grid playedGrid(const std::vector<std::uint8_t> &xm);

} // namespace soundcheck
