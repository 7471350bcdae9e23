// The demo's 28 images, drawn procedurally in one look: indigo and violet grounds, chrome and
// cyan light, orange and magenta accents.
#pragma once

#include "canvas.h"
#include "common/image_table.h"

#include <string>

namespace gen {

// Size and caption of image n (1..28): the demo's own image table.
const ImageInfo &imageInfo(int n);

// Draws image n (1..28) at its size. The same n always gives the same pixels.
Canvas makeImage(int n);

} // namespace gen
