// The generated data files: image sizes and layout as ImageMagick reads them, what the scenes
// rely on in the pixels, the soundtrack's markers and level, and byte-identical regeneration.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Size {
    int w, h;
};
// The sizes the demo creates its image surfaces at.
const std::array<Size, 28> kSizes = {{
    {320, 240}, {320, 240}, {320, 240}, {320, 240}, {165, 77}, {47, 240}, {95, 75}, {256, 256}, {256, 256},
    {256, 256}, {216, 84}, {64, 64}, {320, 240}, {201, 63}, {246, 133}, {256, 256}, {320, 240}, {320, 240},
    {320, 240}, {256, 256}, {100, 90}, {256, 256}, {256, 256}, {256, 256}, {271, 47}, {100, 240}, {256, 512},
    {320, 240},
}};

fs::path dataFile(int n) { return fs::path(TARVINOX_DATA_DIR) / ("data" + std::to_string(n) + ".dat"); }

std::vector<std::uint8_t> readFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// Pixel (x, y), y from the top, of a TGA data file of width w and height h, as 0xRRGGBB.
struct Image {
    explicit Image(int n) : size(kSizes[static_cast<std::size_t>(n - 1)]), bytes(readFile(dataFile(n))) {}
    std::uint32_t at(int x, int y) const {
        const std::size_t i = 18 + (static_cast<std::size_t>(size.h - 1 - y) * size.w + x) * 3;
        return (std::uint32_t(bytes[i + 2]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i];
    }
    Size size;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

TEST(AssetImages, IdentifyReadsEachAsATgaOfItsTableSize) {
    for (int n = 1; n <= 28; ++n) {
        const Size s = kSizes[static_cast<std::size_t>(n - 1)];
        const std::string reported = run("identify -format '%m %w %h' tga:" + dataFile(n).string() + " 2>&1");
        EXPECT_EQ(reported, "TGA " + std::to_string(s.w) + " " + std::to_string(s.h)) << "image " << n;

        const Image img(n);
        ASSERT_EQ(img.bytes.size(), 18u + std::size_t(s.w) * s.h * 3) << "image " << n;
        EXPECT_EQ(img.bytes[2], 2) << "image " << n;   // uncompressed true colour
        EXPECT_EQ(img.bytes[16], 24) << "image " << n;  // bits per pixel
        EXPECT_EQ(img.bytes[17], 0) << "image " << n;   // origin lower left
    }
}

TEST(AssetImages, AddedImagesLieOnBlackAndStencilsAreRedInsideTheReadRows) {
    for (int n : {5, 7, 11, 12, 14, 15, 21, 25}) {
        const Image img(n);
        for (auto [x, y] : {std::pair{0, 0}, {img.size.w - 1, 0}, {0, img.size.h - 1}, {img.size.w - 1, img.size.h - 1}})
            EXPECT_EQ(img.at(x, y), 0u) << "image " << n << " corner " << x << "," << y;
    }
    for (int n : {22, 23, 24}) {
        const Image img(n);
        int red = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t p = img.at(x, y);
                ASSERT_EQ(p & 0xFFFF, 0u) << "image " << n << " has green or blue at " << x << "," << y;
                if (p) {
                    ASSERT_LT(y * 256 + x, 64000) << "image " << n << ": red beyond what the water reads";
                    ++red;
                }
            }
        EXPECT_GT(red, 3000) << "image " << n;
    }
}

TEST(AssetImages, ScrollingImageDependsOnlyOnTheDiagonalModulo255) {
    const Image img(27);
    std::array<std::uint32_t, 255> first{};
    std::array<bool, 255> seen{};
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 256; ++u) {
            const std::size_t k = static_cast<std::size_t>((u + v) % 255);
            if (!seen[k]) first[k] = img.at(u, v), seen[k] = true;
            ASSERT_EQ(img.at(u, v), first[k]) << u << "," << v;
        }
    EXPECT_NE(first[0], first[127]);  // real bands, not a flat fill
}

TEST(AssetModule, OpenmptReadsAnXmOfAboutFourMinutes) {
    const std::string info = run("openmpt123 --info " + dataFile(29).string() + " 2>&1");
    EXPECT_NE(info.find("Type.......: xm"), std::string::npos) << info;
    EXPECT_NE(info.find("Instruments: 36"), std::string::npos) << info;

    openmpt::module mod(readFile(dataFile(29)));
    EXPECT_EQ(mod.get_metadata("type"), "xm");
    EXPECT_GE(mod.get_num_instruments(), 36);
    EXPECT_GT(mod.get_duration_seconds(), 240.0);
    EXPECT_LT(mod.get_duration_seconds(), 270.0);
}

TEST(AssetModule, CrashEndsTheNineScenesAndClapsFlashOnlyInScenesOneToFour) {
    openmpt::module mod(readFile(dataFile(29)));
    const double ends[9] = {30.72, 53.76, 76.80, 99.84, 145.92, 184.32, 207.36, 230.40, 253.44};
    std::vector<double> crashes;
    std::array<int, 4> flashesPerScene{};
    using M = openmpt::module;
    for (int o = 0; o < mod.get_num_orders(); ++o) {
        const int pattern = mod.get_order_pattern(o);
        for (int row = 0; row < mod.get_pattern_num_rows(pattern); ++row)
            for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
                const int ins = mod.get_pattern_row_channel_command(pattern, row, ch, M::command_instrument);
                const std::string note = mod.format_pattern_row_channel_command(pattern, row, ch, M::command_note);
                if (ins == 0 || note.empty() || note[0] == '.' || note[0] == '=') continue;
                const double t = mod.set_position_order_row(o, row);
                if (ins == 1) crashes.push_back(t);
                if (ins == 36) {
                    int scene = 0;
                    while (scene < 9 && t >= ends[scene]) ++scene;
                    ASSERT_LT(scene, 4) << "a flash beat at " << t << " s, in scene " << scene + 1;
                    ++flashesPerScene[static_cast<std::size_t>(scene)];
                }
            }
    }
    ASSERT_EQ(crashes.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(crashes[static_cast<std::size_t>(i)], ends[i], 0.12) << "scene " << i + 1;
    for (int s = 0; s < 4; ++s) EXPECT_GT(flashesPerScene[static_cast<std::size_t>(s)], 0) << "scene " << s + 1;
    // Scene 1 flashes as a noise frame: not on every beat.
    EXPECT_LT(flashesPerScene[0], 30.72 / 0.48 / 2);
}

TEST(AssetModule, RenderedMixHasHeadroomAndASensibleLevel) {
    openmpt::module mod(readFile(dataFile(29)));
    std::vector<float> buf(2 * 44100);
    double sum = 0, peak = 0;
    std::size_t count = 0;
    for (;;) {
        const std::size_t n = mod.read_interleaved_stereo(44100, 44100, buf.data());
        if (n == 0) break;
        for (std::size_t i = 0; i < 2 * n; ++i) {
            sum += double(buf[i]) * buf[i];
            peak = std::max(peak, double(std::fabs(buf[i])));
        }
        count += 2 * n;
    }
    ASSERT_GT(count, 2u * 44100 * 240);
    const double rmsDb = 10.0 * std::log10(sum / double(count));
    EXPECT_LT(peak, 32767.0 / 32768.0);
    EXPECT_GT(rmsDb, -20.0);
    EXPECT_LT(rmsDb, -10.0);
}

TEST(AssetGenerator, WritesTheSameBytesOnEveryRun) {
    const fs::path base = fs::temp_directory_path() / ("tarvinox-assets-" + std::to_string(::getpid()));
    const fs::path a = base / "a", b = base / "b";
    ASSERT_EQ(std::system(("\"" TARVINOX_ASSETGEN "\" " + a.string()).c_str()), 0);
    ASSERT_EQ(std::system(("\"" TARVINOX_ASSETGEN "\" " + b.string()).c_str()), 0);
    for (int n = 1; n <= 29; ++n) {
        const std::string name = "data" + std::to_string(n) + ".dat";
        const auto first = readFile(a / name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == readFile(b / name)) << name << " differs between two runs";
        EXPECT_TRUE(first == readFile(dataFile(n))) << name << " differs from the build's data folder";
    }
    fs::remove_all(base);
}
