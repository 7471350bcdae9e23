// Contact sheet: images packed on shelves, each framed and captioned "N  W×H  role".
#include "contact_sheet.h"

#include "image_files.h"
#include "images.h"

#include <algorithm>
#include <string>

namespace gen {

namespace {

// Builds the sheet in two loops over the images: the first only measures, giving a place to each
// image and the height of the sheet, and the second draws image, frame and caption at those
// places. Caption size 11 is used in both and has to stay the same, or captions could run into the
// next cell.
std::string caption(std::size_t index, const Canvas &img)
{
    const int n = static_cast<int>(index) + 1;
    return std::to_string(n) + "  " + std::to_string(img.width) + "x" + std::to_string(img.height) + "  " +
           imageInfo(n).role;
}

} // namespace

std::vector<std::uint8_t> contactSheet(const std::vector<Canvas> &images)
{
    const int sheetWidth = 1120, margin = 12, captionHeight = 18;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = margin, y = margin, shelf = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Canvas &img = images[i];
        const int cell = std::max(img.width, textMask(caption(i, img), 11).width);
        // Three cells 320 wide start at 12, 344 and 676; a fourth at 1008 would need 1340, so it
        // opens a new shelf at x = 12, and after images 240 high y goes from 12 to 282.
        if (x + cell + margin > sheetWidth) {
            x = margin;
            y += shelf + captionHeight + margin;
            shelf = 0;
        }
        places.push_back({x, y});
        x += cell + margin;
        shelf = std::max(shelf, img.height);
    }
    // The last shelf is still open, so its height is added here.
    const int sheetHeight = y + shelf + captionHeight + margin;
    Canvas sheet(sheetWidth, sheetHeight);
    sheet.fill(rgb(46, 46, 54));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Canvas &img = images[i];
        const Place p = places[i];
        for (int yy = -1; yy <= img.height; ++yy) // a thin frame shows where black images end
            for (int xx = -1; xx <= img.width; ++xx) {
                const bool inside = xx >= 0 && yy >= 0 && xx < img.width && yy < img.height;
                sheet.at(p.x + xx, p.y + yy) = inside ? img.at(xx, yy) : rgb(90, 90, 104);
            }
        const Mask m = textMask(caption(i, img), 11);
        sheet.paintMask(m, p.x, p.y + img.height + 4, rgb(215, 215, 225));
    }
    // Stored, not compressed: the sheet's bytes do not depend on zlib's version.
    return imagefiles::encodePng(toPixels(sheet).data(), sheet.width, sheet.height, imagefiles::PngPacking::Stored);
}

} // namespace gen
