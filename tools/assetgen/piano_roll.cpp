// The soundtrack's piano roll, labelled: the sound check draws the notes, this adds the names
// of the sections and a key of the instruments.
#include "piano_roll.h"

#include "canvas.h"
#include "image_files.h"
#include "soundcheck.h"
#include "soundtrack_roles.h"

#include <algorithm>
#include <array>
#include <string>

namespace gen {

namespace {

// Turns a module into a labelled PNG sheet. The module's bytes are read twice, once for the drawn
// roll with its bands and colours and once for the instrument names. The bands are then copied one
// under another onto a dark canvas, each below its caption, and the colour key fills the space
// kept at the bottom.
Rgb fromPixel(std::uint32_t p) { return rgb(int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF); }

// Listed by count: a scene added to the demo without its name here does not compile.
constexpr auto kSectionNames =
    std::to_array<const char *>({"1 intro, A minor", "2 theme A, A minor", "3 theme B, C major", "4 drive, D minor",
                                 "5 breakdown and groove, D minor", "6 water, F major", "7 groove, A minor",
                                 "8 climax, B minor", "9 outro, A minor"});
static_assert(kSectionNames.size() == kSceneCount, "every section has a name");

} // namespace

std::vector<std::uint8_t> pianoRollSheet(const std::vector<std::uint8_t> &module)
{
    const soundcheck::PianoRoll roll = soundcheck::pianoRoll(module, soundtrackRoles());
    const soundcheck::ModuleFacts facts = soundcheck::analyseModule(module);
    const soundcheck::Picture &pic = roll.picture;
    const int margin = 10, label = 16, keyRow = 16, keyColumns = 5, keyWidth = 150;
    // Rounds up, so 12 instruments in 5 columns take 3 rows.
    const int keyRows = (static_cast<int>(roll.instruments.size()) + keyColumns - 1) / keyColumns;
    // The key needs 5 * 150 pixels, which sets the width when the roll is narrower.
    const int width = std::max(pic.width, keyColumns * keyWidth) + 2 * margin;
    // Each band gets a caption line above it.
    const int bands = static_cast<int>(roll.bandTops.size());
    // Of the three margins one is at the top, one lies between the bands and the key, and one is
    // at the bottom. The steps here must match those for `top` and `keyTop` below.
    const int height = margin + bands * (label + roll.bandHeight + 8) + keyRows * keyRow + 2 * margin;
    Canvas sheet(width, height);
    sheet.fill(rgb(10, 12, 16));
    for (int b = 0; b < bands; ++b) {
        const int top = margin + b * (label + roll.bandHeight + 8);
        // Bands beyond the named scenes get a number, so the name table is not read past its end.
        std::string caption = b < kSceneCount ? kSectionNames[b] : "section " + std::to_string(b + 1);
        caption += ", " + std::to_string(roll.sectionBars[static_cast<std::size_t>(b)]) + " bars";
        sheet.paintMask(textMask(caption, 11), margin, top, rgb(215, 215, 225));
        const int from = roll.bandTops[static_cast<std::size_t>(b)];
        for (int y = 0; y < roll.bandHeight; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const std::uint32_t p =
                    pic.pixels[static_cast<std::size_t>(from + y) * static_cast<std::size_t>(pic.width) +
                               static_cast<std::size_t>(x)];
                // A pixel of 0 counts as empty and lets the sheet's background show.
                if (p)
                    sheet.at(margin + x, top + label + y) = fromPixel(p);
            }
    }
    const int keyTop = height - margin - keyRows * keyRow;
    for (std::size_t i = 0; i < roll.instruments.size(); ++i) {
        const int ins = roll.instruments[i];
        // Fills the key row by row: entry 7 goes to column 2 of the second row, at x = 10 + 2 *
        // 150 = 310.
        const int x = margin + static_cast<int>(i) % keyColumns * keyWidth,
                  y = keyTop + static_cast<int>(i) / keyColumns * keyRow;
        for (int yy = 3; yy < 11; ++yy)
            for (int xx = 0; xx < 14; ++xx)
                sheet.at(x + xx, y + yy) = fromPixel(roll.colours[i]);
        // Instrument numbers start at 1, so number 3 has its name at index 2. A number past the
        // module's list is shown as "?".
        const std::string name = static_cast<std::size_t>(ins) <= facts.instruments.size()
                                     ? facts.instruments[static_cast<std::size_t>(ins - 1)].name
                                     : "?";
        sheet.paintMask(textMask(name, 11), x + 20, y + 2, rgb(200, 200, 210));
    }
    return imagefiles::encodePng(toPixels(sheet).data(), sheet.width, sheet.height);
}

} // namespace gen
