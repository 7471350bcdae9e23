// The generated images read back through the demo's own loader, at the sizes the demo creates
// its surfaces with: every pixel matches the file's bottom-up BGR rows.
#include "platform/ptc/ptc.h"
#include "shell/loader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(AssetImagesThroughLoader, EveryPixelMatchesTheFile)
{
    const std::array<std::array<int, 2>, 28> sizes = {{
        {320, 240}, {320, 240}, {320, 240}, {320, 240}, {165, 77},  {47, 240},  {95, 75},
        {256, 256}, {256, 256}, {256, 256}, {216, 84},  {64, 64},   {320, 240}, {201, 63},
        {246, 133}, {256, 256}, {320, 240}, {320, 240}, {320, 240}, {256, 256}, {100, 90},
        {256, 256}, {256, 256}, {256, 256}, {271, 47},  {100, 240}, {256, 512}, {320, 240},
    }};
    // These masks lay a surface pixel out as 0x00RRGGBB, the same form the expected value is built
    // in, so the two compare directly.
    const ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF);
    for (int n = 1; n <= 28; ++n) {
        const int w = sizes[static_cast<std::size_t>(n - 1)][0], h = sizes[static_cast<std::size_t>(n - 1)][1];
        const std::string path = std::string(TARVINOX_DATA_DIR) + "/data" + std::to_string(n) + ".dat";
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Stops before the loops index into the bytes; a file that could not be opened has size 0
        // and ends here.
        ASSERT_EQ(bytes.size(), 18u + std::size_t(w) * h * 3) << path;

        ptc::Surface surface(w, h, format);
        loadImage(surface, path.c_str());
        const auto *px = static_cast<const std::uint32_t *>(surface.lock());
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Row y of the surface is row h - 1 - y of the file. For image 5 (165x77) the top
                // left pixel is at 18 + 76 * 165 * 3 = 37638.
                const std::size_t i = 18 + (static_cast<std::size_t>(h - 1 - y) * w + x) * 3;
                const std::uint32_t expected =
                    (std::uint32_t(bytes[i + 2]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i];
                // Counting gives one report per image instead of up to 131072 for the 256x512 one.
                // All 32 bits are compared, so the unused top byte must be 0, and rows must follow
                // each other without padding.
                mismatches += px[y * w + x] != expected;
            }
        surface.unlock();
        EXPECT_EQ(mismatches, 0) << "image " << n;
    }
}
