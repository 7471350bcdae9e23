// The generated data files: image sizes and layout as ImageMagick reads them, what the scenes
// rely on in the pixels, the soundtrack's markers and level, and byte-identical regeneration.
#include "soundcheck.h"
#include "soundtrack_roles.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>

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
    {320, 240}, {320, 240}, {320, 240}, {320, 240}, {165, 77},  {47, 240},  {95, 75},
    {256, 256}, {256, 256}, {256, 256}, {216, 84},  {64, 64},   {320, 240}, {201, 63},
    {246, 133}, {256, 256}, {320, 240}, {320, 240}, {320, 240}, {256, 256}, {100, 90},
    {256, 256}, {256, 256}, {256, 256}, {271, 47},  {100, 240}, {256, 512}, {320, 240},
}};

// Numbers run from 1: 1 to 28 are the images, whose sizes sit at index n - 1 of kSizes, and 29 is
// the soundtrack module, which has no entry there.
fs::path dataFile(int n) { return fs::path(TARVINOX_DATA_DIR) / ("data" + std::to_string(n) + ".dat"); }

// A file that cannot be opened gives an empty vector rather than an error, so callers must check
// the size or emptiness before they trust a comparison or index into the bytes.
std::vector<std::uint8_t> readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path as one word of a shell command, whatever folder (spaces, quotes) the build is in.
std::string shellWord(const std::filesystem::path &path)
{
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote in the path closes the word, adds an
    // escaped quote and opens the word again: it's becomes 'it'\''s'.
    for (const char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Returns what the command writes on standard output. The exit status is dropped and a failed
// popen gives an empty string, so callers judge by the text alone; they append 2>&1 to bring error
// messages into that text.
std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[256];
        // Each read takes at most 255 characters, so a longer line arrives in pieces that the
        // appending joins again.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Pixel (x, y), y from the top, of a TGA data file of width w and height h, as 0xRRGGBB.
struct Image {
    // The number n must be 1 to 28. Nothing here checks that the file was found or is complete,
    // and at() does not check its index either.
    explicit Image(int n) : size(kSizes[static_cast<std::size_t>(n - 1)]), bytes(readFile(dataFile(n))) {}
    std::uint32_t at(int x, int y) const
    {
        // Skips the 18-byte header and turns the row over, since the file stores the bottom row
        // first. In a 320x240 image, at(0, 0) reads from 18 + 239 * 320 * 3 = 229458, and at(0,
        // 239) from byte 18.
        const std::size_t i = 18 + (static_cast<std::size_t>(size.h - 1 - y) * size.w + x) * 3;
        return (std::uint32_t(bytes[i + 2]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i];
    }
    Size size;
    std::vector<std::uint8_t> bytes;
};

} // namespace

TEST(AssetImages, IdentifyReadsEachAsATgaOfItsTableSize)
{
    for (int n = 1; n <= 28; ++n) {
        const Size s = kSizes[static_cast<std::size_t>(n - 1)];
        // The tga: prefix names the format outright, because the .dat ending does not tell it. The
        // text is compared whole, so a warning on standard error fails the test as well.
        const std::string reported =
            run("identify -format '%m %w %h' " + shellWord("tga:" + dataFile(n).string()) + " 2>&1");
        EXPECT_EQ(reported, "TGA " + std::to_string(s.w) + " " + std::to_string(s.h)) << "image " << n;

        const Image img(n);
        // Must stop the test on a mismatch, because the checks below index into the header. The
        // size is exact: image 5 at 165x77 needs 18 + 38115 = 38133 bytes, which leaves no room
        // for an image ID, a colour map or a footer.
        ASSERT_EQ(img.bytes.size(), 18u + std::size_t(s.w) * s.h * 3) << "image " << n;
        EXPECT_EQ(img.bytes[2], 2) << "image " << n;   // uncompressed true colour
        EXPECT_EQ(img.bytes[16], 24) << "image " << n; // bits per pixel
        EXPECT_EQ(img.bytes[17], 0) << "image " << n;  // origin lower left
    }
}

TEST(AssetImages, AddedImagesLieOnBlackAndStencilsAreRedInsideTheReadRows)
{
    for (int n : {5, 7, 11, 12, 14, 15, 21, 25}) {
        const Image img(n);
        // Only the four corners are sampled, each required to be pure black.
        for (auto [x, y] :
             {std::pair{0, 0}, {img.size.w - 1, 0}, {0, img.size.h - 1}, {img.size.w - 1, img.size.h - 1}})
            EXPECT_EQ(img.at(x, y), 0u) << "image " << n << " corner " << x << "," << y;
    }
    for (int n : {22, 23, 24}) {
        const Image img(n);
        int red = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t p = img.at(x, y);
                // The mask covers the green and blue bytes, so a pixel that passes and is not zero
                // can only be red.
                ASSERT_EQ(p & 0xFFFF, 0u) << "image " << n << " has green or blue at " << x << "," << y;
                if (p) {
                    // The limit of 64000 is 250 full rows of 256: the pixel at (255, 249) has
                    // index 63999 and may be red, the one at (0, 250) has index 64000 and may not.
                    ASSERT_LT(y * 256 + x, 64000) << "image " << n << ": red beyond what the water reads";
                    ++red;
                }
            }
        // Without a lower bound an all-black stencil would pass the checks above.
        EXPECT_GT(red, 3000) << "image " << n;
    }
}

TEST(AssetImages, ScrollingImageDependsOnlyOnTheDiagonalModulo255)
{
    const Image img(27);
    std::array<std::uint32_t, 255> first{};
    // Tells a diagonal not yet met from one whose colour is black, since both hold 0 in first.
    std::array<bool, 255> seen{};
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 256; ++u) {
            // Pixels with the same u + v share a key, and so do those whose sums differ by 255:
            // (0, 0), (255, 0) and (0, 255) all give 0. The first 255 pixels of the top row fill
            // every key; from then on each pixel is compared with a stored colour.
            const std::size_t k = static_cast<std::size_t>((u + v) % 255);
            if (!seen[k])
                first[k] = img.at(u, v), seen[k] = true;
            ASSERT_EQ(img.at(u, v), first[k]) << u << "," << v;
        }
    EXPECT_NE(first[0], first[127]); // real bands, not a flat fill
}

TEST(AssetImages, EnvironmentMapsCarryNoDetailFinerThanATexel)
{
    // Per-vertex mapping turns thin, high-contrast features into speckles: at most 1 % of the
    // texels may differ by more than 15 % of full scale from the mean of their 3x3 neighbourhood.
    for (int n : {8, 9, 10, 16}) {
        const Image img(n);
        // Coordinates are clamped, so at the border the edge texels count more than once and the
        // neighbourhood still has nine samples. Channel 0 is blue, 1 green and 2 red.
        auto channel = [&](int x, int y, int c) {
            return int((img.at(std::clamp(x, 0, 255), std::clamp(y, 0, 255)) >> (8 * c)) & 0xFF);
        };
        int sharp = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += channel(x + dx, y + dy, c);
                    // The sum includes the centre texel, so nine times the centre minus the sum is
                    // nine times its distance from the mean, kept in whole numbers. The worst of
                    // the three channels decides.
                    worst = std::max(worst, std::abs(9 * channel(x, y, c) - sum));
                }
                // The threshold carries the same factor of nine: 9 * 0.15 * 255 = 344.25. A lone
                // white texel on black gives 9 * 255 - 255 = 2040 and counts as sharp.
                if (worst > 9 * 0.15 * 255)
                    ++sharp;
            }
        // Whole-number division allows 655 of the 65536 texels.
        EXPECT_LE(sharp, 256 * 256 / 100) << "image " << n;
    }
}

TEST(AssetModule, OpenmptReadsAnXmOfAboutFourMinutes)
{
    const std::string info = run("openmpt123 --info " + shellWord(dataFile(29)) + " 2>&1");
    EXPECT_NE(info.find("Type.......: xm"), std::string::npos) << info;
    EXPECT_NE(info.find("Instruments: 36"), std::string::npos) << info;

    // The constructor throws on data it cannot read, an empty vector included, and the test then
    // fails by the exception.
    openmpt::module mod(readFile(dataFile(29)));
    EXPECT_EQ(mod.get_metadata("type"), "xm");
    EXPECT_GE(mod.get_num_instruments(), 36);
    EXPECT_GT(mod.get_duration_seconds(), 240.0);
    EXPECT_LT(mod.get_duration_seconds(), 270.0);
}

TEST(AssetModule, CrashEndsTheNineScenesAndClapsFlashOnlyInScenesOneToFour)
{
    openmpt::module mod(readFile(dataFile(29)));
    // Scene ends in seconds from the start of the module; scene 2, for instance, lasts 53.76 -
    // 30.72 = 23.04 s.
    const double ends[9] = {30.72, 53.76, 76.80, 99.84, 145.92, 184.32, 207.36, 230.40, 253.44};
    std::vector<double> crashes;
    std::array<int, 4> flashesPerScene{};
    using M = openmpt::module;
    // Walks the play order rather than the list of patterns, so a pattern played twice contributes
    // its notes twice, at two different times.
    for (int o = 0; o < mod.get_num_orders(); ++o) {
        const int pattern = mod.get_order_pattern(o);
        for (int row = 0; row < mod.get_pattern_num_rows(pattern); ++row)
            for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
                const int ins = mod.get_pattern_row_channel_command(pattern, row, ch, M::command_instrument);
                const std::string note = mod.format_pattern_row_channel_command(pattern, row, ch, M::command_note);
                // Leaves out cells that start no note here: no instrument number, an empty note
                // (dots) or a key off (equals signs).
                if (ins == 0 || note.empty() || note[0] == '.' || note[0] == '=')
                    continue;
                // Returns the time in seconds of the position it moves to. Moving the play
                // position does no harm, as this module object is never rendered.
                const double t = mod.set_position_order_row(o, row);
                if (ins == 1)
                    crashes.push_back(t);
                if (ins == 36) {
                    int scene = 0;
                    // Counts the scenes that have ended by t, which gives a zero-based index. A
                    // time equal to an end belongs to the next scene, and one past the last end
                    // gives 9, which the assertion below rejects.
                    while (scene < 9 && t >= ends[scene])
                        ++scene;
                    ASSERT_LT(scene, 4) << "a flash beat at " << t << " s, in scene " << scene + 1;
                    ++flashesPerScene[static_cast<std::size_t>(scene)];
                }
            }
    }
    ASSERT_EQ(crashes.size(), 9u);
    // The tolerance is one pattern row: at speed 6 and tempo 125 a row lasts 6 * 2.5 / 125 = 0.12
    // s.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(crashes[static_cast<std::size_t>(i)], ends[i], 0.12) << "scene " << i + 1;
    for (int s = 0; s < 4; ++s)
        EXPECT_GT(flashesPerScene[static_cast<std::size_t>(s)], 0) << "scene " << s + 1;
    // Scene 1 flashes as a noise frame: not on every beat.
    EXPECT_LT(flashesPerScene[0], 30.72 / 0.48 / 2);
}

TEST(AssetModule, RenderedMixHasHeadroomAndASensibleLevel)
{
    openmpt::module mod(readFile(dataFile(29)));
    // Holds one second of stereo: 44100 frames of two samples.
    std::vector<float> buf(2 * 44100);
    double sum = 0, peak = 0;
    std::size_t count = 0;
    for (;;) {
        const std::size_t n = mod.read_interleaved_stereo(44100, 44100, buf.data());
        if (n == 0)
            break;
        // The last block may be shorter than the buffer, so only the 2 * n samples just written
        // are read; the rest is left from the block before.
        for (std::size_t i = 0; i < 2 * n; ++i) {
            sum += double(buf[i]) * buf[i];
            peak = std::max(peak, double(std::fabs(buf[i])));
        }
        count += 2 * n;
    }
    // Two samples per frame over 240 s. It also keeps the division below from having a zero count.
    ASSERT_GT(count, 2u * 44100 * 240);
    // The mean of the squares needs a factor of 10, not 20, to give the RMS level: a mean square
    // of 0.01, an RMS of 0.1, is -20 dB.
    const double rmsDb = 10.0 * std::log10(sum / double(count));
    EXPECT_LT(peak, 32767.0 / 32768.0);
    EXPECT_GT(rmsDb, -20.0);
    EXPECT_LT(rmsDb, -10.0);
}

TEST(AssetModule, PlayedWithEffectsMovingInstrumentsAndNoVerbatimRepeats)
{
    const soundcheck::ModuleFacts m = soundcheck::analyseModule(readFile(dataFile(29)));
    ASSERT_GT(m.noteEvents, 1000);
    // Percentages are compared by cross-multiplying whole numbers: 2000 notes would need at least
    // 300 with an effect.
    EXPECT_GE(m.noteEventsWithEffect * 100, m.noteEvents * 15);
    int kinds = 0; // kinds used more than a token few times
    for (const auto &[kind, cells] : m.kinds)
        kinds += cells >= 10;
    EXPECT_GE(kinds, 6);
    ASSERT_GT(m.loopedSamples, 0);
    EXPECT_GE(m.movingLoopedSamples * 100, m.loopedSamples * 80);
    for (const auto &ins : m.instruments) {
        if (!ins.looped)
            continue;
        EXPECT_TRUE(ins.volumeEnvelope) << ins.name;
        EXPECT_GE(ins.attackTicks, 1) << ins.name;
        EXPECT_GE(ins.releaseTicks, 4) << ins.name << ": no release after key off";
    }
    EXPECT_EQ(m.identicalPatternPairs, 0);
    // Speed and tempo fix the row length of 0.12 s on which the scene times in these tests rest.
    EXPECT_EQ(m.speed, 6);
    EXPECT_EQ(m.bpm, 125);
}

TEST(AssetModule, EachSectionHasItsOwnHarmonyRhythmsVaryAndMelodiesLeanAndResolve)
{
    const auto bytes = readFile(dataFile(29));
    const soundcheck::WritingFacts w = soundcheck::analyseWriting(bytes, gen::soundtrackRoles());
    ASSERT_EQ(w.sections.size(), 9u);
    // A bar lasts 1.92 s, so these counts match the scene ends: 16 bars are 30.72 s, and all 132
    // are 253.44 s.
    const int bars[9] = {16, 12, 12, 12, 24, 20, 12, 12, 12};
    for (std::size_t s = 0; s < 9; ++s)
        EXPECT_EQ(w.sections[s].bars, bars[s]) << "section " << s + 1;
    EXPECT_GE(w.distinctMains, 7) << "main four-bar bass progressions";
    EXPECT_GE(w.rhythmsPer100(), 12.0) << w.rhythms << " rhythms over " << w.channelBars << " channel-bars";
    ASSERT_GT(w.strongMelodyNotes, 100);
    const double leaning = 100.0 * w.resolvingNonChordTones / w.strongMelodyNotes;
    EXPECT_GE(leaning, 5.0);
    EXPECT_LE(leaning, 15.0);
    EXPECT_LE(w.otherNonChordTones * 100, w.strongMelodyNotes * 3)
        << "strong-beat tones outside the chord that go nowhere";
    const soundcheck::ModuleFacts m = soundcheck::analyseModule(bytes);
    EXPECT_LE(m.panningCells * 4, m.effectCells) << "panning is at most a quarter of the effects";
    EXPECT_LE(w.lastPitchedOnset, 253.96 - 1.0) << "the last chord sounds a second before the demo stops";
}

TEST(AssetModule, StereoFieldShapeAndAnEndingThatHasDiedAwayWhenTheDemoStops)
{
    const std::vector<float> audio = soundcheck::render(readFile(dataFile(29)), 44100);
    const double ends[10] = {0, 30.72, 53.76, 76.80, 99.84, 145.92, 184.32, 207.36, 230.40, 253.44};
    std::vector<soundcheck::Section> scenes, windows;
    for (int s = 0; s < 9; ++s)
        scenes.push_back({"scene", ends[s], ends[s + 1]});
    // Four equal windows cover scene 1, as 4 * 7.68 = 30.72. They must be added before the closing
    // window, because the checks below use indices 0 to 3 for the intro and 4 for the end.
    for (int p = 0; p < 4; ++p)
        windows.push_back({"intro", p * 7.68, (p + 1) * 7.68});
    windows.push_back({"the demo's last tenth of a second", 253.86, 253.96});
    const soundcheck::AudioFacts a = soundcheck::analyseAudio(audio, 44100, scenes, windows);

    EXPECT_GT(a.sideToMidDb, -12.0);
    EXPECT_LT(a.sideToMidDb, -3.0);
    EXPECT_GT(a.correlation, 0.5) << "the mix must hold up in mono";
    for (int p = 1; p < 4; ++p)
        EXPECT_GT(a.windowRmsDb[p], a.windowRmsDb[p - 1] + 1.0) << "the intro builds";
    const double loudest = *std::max_element(a.sectionRmsDb.begin(), a.sectionRmsDb.end());
    // Index 5 is scene 6, from 145.92 to 184.32 s.
    EXPECT_LT(a.sectionRmsDb[5], loudest - 4.0) << "the water section is calm";
    EXPECT_LT(a.windowRmsDb[4], -36.0);
    EXPECT_LT(a.seconds, 254.1) << "nothing is planned after the demo stops";
    // The last chord rings: from -22 dB to -40 dB over a quarter of a second or more, and
    // -36 dB or quieter when the demo stops.
    const soundcheck::EndingFacts e = soundcheck::analyseEnding(audio, 44100, 253.96);
    EXPECT_GE(e.lastLoudWindow, 251.0);
    EXPECT_GE(e.decaySeconds, 0.25);
    EXPECT_LE(e.lastLoudWindow + e.decaySeconds, 253.96);
    EXPECT_LE(e.levelAtStopDb, -36.0);
}

TEST(AssetModule, ProducedWithALowEndAKitUpFrontAClimaxAndHeadroom)
{
    const auto bytes = readFile(dataFile(29));
    const soundcheck::Roles roles = gen::soundtrackRoles();
    const std::vector<float> mix = soundcheck::render(bytes, 44100);
    const soundcheck::Loudness l = soundcheck::loudness(mix, 44100);
    EXPECT_GE(l.integrated, -16.0);
    EXPECT_LE(l.integrated, -12.0);
    EXPECT_GE(l.range, 6.0);
    EXPECT_LE(l.truePeakDb, -1.0);
    const double ends[10] = {0, 30.72, 53.76, 76.80, 99.84, 145.92, 184.32, 207.36, 230.40, 253.44};
    // Scene 8, from 207.36 to 230.40 s, is the climax. The loop skips its index 7, since it cannot
    // be 1.5 louder than itself.
    const double climax = soundcheck::sectionLoudness(mix, 44100, ends[7], ends[8]);
    for (int s = 0; s < 9; ++s) {
        if (s == 7)
            continue;
        EXPECT_GE(climax, soundcheck::sectionLoudness(mix, 44100, ends[s], ends[s + 1]) + 1.5) << "scene " << s + 1;
    }

    EXPECT_GE(soundcheck::bandShare(mix, 44100, 0, 60), 0.03) << "power below 60 Hz";
    const double all = soundcheck::energy(mix);
    EXPECT_GE(soundcheck::energy(soundcheck::renderOnly(bytes, 44100, {}, roles.unpitched)), 0.20 * all)
        << "the kit, the percussion and the markers";
    // Kick and snare sit 2 to 5 dB under the mix at their hits in the driving sections: 2, 4, the
    // groove of 5, 7 and 8.
    const std::vector<float> kick = soundcheck::renderOnly(bytes, 44100, {roles.kick}, {});
    const std::vector<float> snare = soundcheck::renderOnly(bytes, 44100, {roles.snare}, {});
    // The third range starts at 115.20, eight bars into scene 5, which begins at 99.84.
    const std::pair<double, double> driving[5] = {
        {30.72, 53.76}, {76.80, 99.84}, {115.20, 145.92}, {184.32, 207.36}, {207.36, 230.40}};
    for (const auto &[from, to] : driving)
        for (const auto &[part, channel] : {std::pair{&kick, roles.kick}, std::pair{&snare, roles.snare}}) {
            const std::vector<double> hits = soundcheck::strikeTimes(bytes, channel, from, to);
            // Too few strikes would make the level measured at them meaningless, so the test stops
            // here.
            ASSERT_GE(hits.size(), 16u) << "channel " << channel << " from " << from << " s";
            const double under = soundcheck::levelAtStrikes(*part, mix, 44100, hits);
            EXPECT_GE(under, 2.0) << "channel " << channel << " from " << from << " s";
            EXPECT_LE(under, 5.0) << "channel " << channel << " from " << from << " s";
        }
    // Debian's xmp (libxmp) plays the module louder than libopenmpt: it must not reach full scale.
    const soundcheck::XmpFacts x = soundcheck::xmpRendering(dataFile(29).string());
    ASSERT_TRUE(x.ran) << "xmp is part of the set-up";
    EXPECT_EQ(x.fullScale, 0);
    EXPECT_LT(x.peak, 32767.0 / 32768.0);
}

TEST(AssetModule, AThemeThatComesBackAndVibratoAsAColour)
{
    const auto bytes = readFile(dataFile(29));
    const soundcheck::WritingFacts w = soundcheck::analyseWriting(bytes, gen::soundtrackRoles());
    // The share below means little when it is taken from a handful of openings.
    ASSERT_GT(w.openings, 40);
    EXPECT_GE(w.recurringOpeningShare(), 25.0) << w.recurringOpenings << " of " << w.openings << " two-bar openings";
    const soundcheck::ModuleFacts m = soundcheck::analyseModule(bytes);
    EXPECT_LE(m.vibratoPer100Rows(), 8.0) << m.vibratoCells << " vibrato cells";
    for (const auto &ins : m.instruments)
        EXPECT_FALSE(ins.autoVibrato) << ins.name << ": every note would wobble";
}

TEST(AssetGenerator, WritesTheSameBytesOnEveryRun)
{
    // The process number keeps test runs that go on at the same time out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("tarvinox-assets-" + std::to_string(::getpid()));
    const fs::path a = base / "a", b = base / "b";
    ASSERT_EQ(std::system(("\"" TARVINOX_ASSETGEN "\" " + a.string()).c_str()), 0);
    ASSERT_EQ(std::system(("\"" TARVINOX_ASSETGEN "\" " + b.string()).c_str()), 0);
    for (int n = 1; n <= 29; ++n) {
        const std::string name = "data" + std::to_string(n) + ".dat";
        const auto first = readFile(a / name);
        // A missing file reads as empty, and two missing files would compare equal below.
        EXPECT_FALSE(first.empty()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not its bytes.
        EXPECT_TRUE(first == readFile(b / name)) << name << " differs between two runs";
        EXPECT_TRUE(first == readFile(dataFile(n))) << name << " differs from the build's data folder";
    }
    fs::remove_all(base);
}
