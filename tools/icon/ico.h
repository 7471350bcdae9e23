// The Windows icon file: the mark at several sizes in one .ico, as the program's resources
// carry it (Explorer, the taskbar and the window's title bar each take the size they show).
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// A .ico holding the mark at each size, in the order given, each a whole multiple of kGrid
// up to 256, each as a 32-bit bitmap with its mask (which every version of Windows reads).
// Throws std::invalid_argument for a size the mark is not drawn at or a .ico cannot hold.
std::vector<std::uint8_t> encodeIco(const std::vector<int> &sizes);

} // namespace icon
