// The pixel console's offline backend, its surfaces and formats, and the window's geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/offline/offline.h"
#include "platform/ptc/ptc.h"
#include "platform/sdl/window_local.h"

namespace {

// Exercises the console library mostly without a screen: while an offline::Session is alive,
// consoles, surfaces and timers report to it, and it counts presents, keeps a simulated clock and
// can log each call. A session must therefore be created before the objects it observes. The
// surface tests check pixel conversion and copying directly, and the window tests check the
// failure to open and the arithmetic of scale and placement. Most tests share one 32-bit format,
// built on first use and kept until the program ends.
const ptc::Format &rgb32()
{
    static const ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    return format;
}

} // namespace

TEST(OfflineConsole, RecordsEveryCallInOrder)
{
    // Declared outside the block below, so that it is still there to record the destructors when
    // the block closes.
    offline::Session session(offline::Options{});
    {
        ptc::Console console;
        console.option("default width 320");
        console.option("default height 240");
        console.option("default output");
        // A local format and not rgb32(): that one is built once and lives until exit, so its
        // destruction could not appear in this log.
        ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
        console.open("Tarvinox", format, 0);
        ptc::Surface image(320, 240, format);
        {
            // The inner block ends right after the load, so the log shows the 24-bit format
            // destroyed and then the palette, the reverse of their creation, before the surface is
            // locked.
            ptc::Palette palette;
            ptc::Format bgr(24, 0xFF0000, 0xFF00, 0xFF, 0);
            std::vector<std::uint8_t> bytes(320 * 240 * 3, 0);
            image.load(bytes.data(), 320, 240, 320 * 3, bgr, palette);
        }
        image.lock();
        image.unlock();
        image.copy(console);
        console.update();
        // Created last, so it is destroyed first once the console is closed. The surface, the
        // format and the console follow in reverse order of creation.
        ptc::Timer timer;
        timer.start();
        timer.set(0.0);
        timer.time();
        timer.set(2.5);
        EXPECT_FALSE(console.key());
        console.close();
    }
    // The order is part of the check: a call that moved, doubled or vanished fails it. Numbers are
    // logged in their short form, so set(0.0) appears as 0 and set(2.5) as 2.5.
    const std::vector<std::string> expected = {"console.create",
                                               "console.option default width 320",
                                               "console.option default height 240",
                                               "console.option default output",
                                               "format.create 32",
                                               "console.open Tarvinox",
                                               "surface.create 320x240",
                                               "palette.create",
                                               "format.create 24",
                                               "surface.load 320x240",
                                               "format.destroy 24",
                                               "palette.destroy",
                                               "surface.lock 320x240",
                                               "surface.unlock 320x240",
                                               "surface.copy console",
                                               "console.update",
                                               "timer.create",
                                               "timer.start",
                                               "timer.set 0",
                                               "timer.time",
                                               "timer.set 2.5",
                                               "console.key",
                                               "console.close",
                                               "timer.destroy",
                                               "surface.destroy 320x240",
                                               "format.destroy 32",
                                               "console.destroy"};
    EXPECT_EQ(session.events(), expected);
}

TEST(OfflineConsole, KeepsNoLogWhenAskedNot)
{
    // No frame period is set, so the 1/60 expected below also pins the default.
    offline::Options options;
    options.recordEvents = false;
    offline::Session session(options);
    ptc::Console console;
    console.open("Tarvinox", rgb32(), 0);
    console.update();
    ptc::Timer timer;
    timer.start();
    timer.time();
    EXPECT_TRUE(session.events().empty());
    // Presents are counted and the clock runs even with the log turned off.
    EXPECT_EQ(session.presents(), 1);
    EXPECT_DOUBLE_EQ(session.now(), 1.0 / 60.0); // the read came after a present
}

TEST(OfflineConsole, PresentHandsTheFrameOverAndAdvancesTheClock)
{
    // Holds copies of the values, taken inside the callback, so that nothing depends on the pixel
    // pointer once the present is over.
    struct Seen {
        std::int64_t index;
        double time;
        std::uint32_t first, last;
        int width, height;
    };
    std::vector<Seen> seen;
    offline::Options options;
    // A power of two, so the sums of periods are exact in binary and can be compared without
    // tolerance.
    options.framePeriod = 0.25;
    options.onPresent = [&](const std::uint32_t *pixels, int width, int height, std::int64_t index, double time) {
        // The first and last pixels are opposite corners, which shows that the whole frame arrived
        // and not just its start.
        seen.push_back({index, time, pixels[0], pixels[width * height - 1], width, height});
    };
    offline::Session session(options);
    ptc::Console console;
    console.open("Tarvinox", rgb32(), 0);
    ptc::Surface back(320, 240, rgb32());
    auto *pixels = static_cast<std::uint32_t *>(back.lock());
    pixels[0] = 0x00123456;
    pixels[320 * 240 - 1] = 0x00ABCDEF;
    back.unlock();
    back.copy(console);
    console.update();
    pixels[0] = 0x00FFFFFF; // not copied again: the console keeps the last copy
    console.update();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].index, 0);
    EXPECT_EQ(seen[1].index, 1);
    // The clock advances before the callback runs: present 0 is reported at 0.25, not at 0.
    EXPECT_DOUBLE_EQ(seen[0].time, 0.25);
    EXPECT_DOUBLE_EQ(seen[1].time, 0.5);
    for (const Seen &s : seen) {
        EXPECT_EQ(s.width, 320);
        EXPECT_EQ(s.height, 240);
        EXPECT_EQ(s.first, 0x00123456u);
        EXPECT_EQ(s.last, 0x00ABCDEFu);
    }
    EXPECT_EQ(session.presents(), 2);
    EXPECT_DOUBLE_EQ(session.now(), 0.5);
}

TEST(OfflineConsole, TimerReadsMoveTheClockOnlyWhenNothingWasPresented)
{
    offline::Options options;
    options.framePeriod = 0.125;
    offline::Session session(options);
    ptc::Console console;
    console.open("Tarvinox", rgb32(), 0);
    console.update(); // 0.125
    ptc::Timer timer;
    timer.start();
    // The timer starts counting from zero here, while the session's clock already stands at 0.125
    // from the present. The two stay that far apart until the next set().
    timer.set(0.0);
    // A present came before the first read: that read leaves the clock alone.
    EXPECT_DOUBLE_EQ(timer.time(), 0.0);
    // Reads in a waiting loop each move it one period.
    EXPECT_DOUBLE_EQ(timer.time(), 0.125);
    EXPECT_DOUBLE_EQ(timer.time(), 0.25);
    // The three reads above are already counted. The loop adds those that stay below 7, and the
    // increment after it adds the read that reached 7 and ended the loop.
    int reads = 3;
    while (timer.time() < 7.0)
        ++reads;
    ++reads;
    // Read n returns (n - 1) x 0.125, so 7.0 comes with read 57.
    EXPECT_EQ(reads, 1 + 56); // the first read, then one read per period until 7 / 0.125
    // One period from the present plus 56 from the reads.
    EXPECT_DOUBLE_EQ(session.now(), 0.125 + 7.0);

    // set(x): the timer counts on from x; a present between reads keeps one advance per frame.
    timer.set(10.0);
    console.update();
    // The present has already moved the clock by one period, so this read adds nothing: 10 +
    // 0.125. The third read below has no present before it and moves the clock itself.
    EXPECT_DOUBLE_EQ(timer.time(), 10.125);
    console.update();
    EXPECT_DOUBLE_EQ(timer.time(), 10.25);
    EXPECT_DOUBLE_EQ(timer.time(), 10.375);

    // A stopped timer holds its value, and counts on from it once started again.
    timer.stop();
    EXPECT_DOUBLE_EQ(timer.time(), 10.375);
    timer.start();
    // Counting resumes from the held 10.375, and this read adds one period.
    EXPECT_DOUBLE_EQ(timer.time(), 10.5);
}

TEST(OfflineConsole, ScriptedKeyLatches)
{
    // after is the number of presents from which the key reads as pressed; -1 means never.
    struct Case {
        std::int64_t after;
        std::vector<bool> keyBeforeEachPresent; // key() before presents 0, 1, 2, 3, then after
    };
    const Case cases[] = {
        {-1, {false, false, false, false, false}},
        {0, {true, true, true, true, true}},
        {1, {false, true, true, true, true}},
        {3, {false, false, false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("keyAfterPresents " + std::to_string(c.after));
        offline::Options options;
        options.keyAfterPresents = c.after;
        offline::Session session(options);
        ptc::Console console;
        console.open("Tarvinox", rgb32(), 0);
        // The key is read before the present in each round, so with after = 1 the first read is
        // false and the second, with one present done, is true.
        for (bool expected : c.keyBeforeEachPresent) {
            EXPECT_EQ(console.key(), expected);
            console.update();
        }
    }
    // The sessions of the loop each ended with their iteration, so a new one may be created here.
    // It has no scripted key; pressKey() alone sets it.
    offline::Session session(offline::Options{});
    ptc::Console console;
    console.open("Tarvinox", rgb32(), 0);
    EXPECT_FALSE(console.key());
    session.pressKey();
    EXPECT_TRUE(console.key());
    EXPECT_TRUE(console.key()); // never consumed
}

TEST(OfflineConsole, OnlyOneSessionAtATime)
{
    // The first session must stay alive through the next line, since the limit is on sessions
    // existing together.
    offline::Session session(offline::Options{});
    EXPECT_THROW(offline::Session second(offline::Options{}), std::logic_error);
    // The failed attempt leaves the first session usable, with its count untouched.
    EXPECT_EQ(session.presents(), 0);
}

TEST(Surface, LoadConvertsEachSourceFormat)
{
    ptc::Palette palette;
    // Two rows of two pixels; each source row is padded to its pitch with 0xEE bytes.
    struct Case {
        const char *name;
        int bits;
        std::uint32_t r, g, b;
        // Bytes from the start of one row to the next. Two 24-bit pixels take 6 bytes, so a pitch
        // of 8 leaves 2 to be skipped, while a pitch of 6 leaves none.
        int pitch;
        std::vector<std::uint8_t> bytes;
        // The four pixels as 0x00RRGGBB, top row first, whatever the layout of the source.
        std::uint32_t expected[4];
    };
    // Source pixels are read low byte first: 0x10, 0x84 is the 5:6:5 value 0x8410, with red 16,
    // green 32 and blue 16. Widening fills the low bits as well, giving 0x84, 0x82 and 0x84, and a
    // full 31 reaches 0xFF. With swapped masks, red is taken from the first byte, so 0x11, 0x22,
    // 0x33 becomes 0x00112233.
    const Case cases[] = {
        {"24-bit BGR",
         24,
         0xFF0000,
         0xFF00,
         0xFF,
         8,
         {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xEE, 0xEE, 0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0xEE, 0xEE},
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00302010}},
        {"32-bit, top byte dropped",
         32,
         0xFF0000,
         0xFF00,
         0xFF,
         8,
         {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80, 0x07, 0x08, 0x09, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x00030201, 0x00060504, 0x00090807, 0x00FFFFFF}},
        {"16-bit 5:6:5",
         16,
         0xF800,
         0x07E0,
         0x001F,
         6,
         {0x00, 0xF8, 0xE0, 0x07, 0xEE, 0xEE, 0x1F, 0x00, 0x10, 0x84, 0xEE, 0xEE},
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00848284}},
        {"24-bit with swapped masks",
         24,
         0xFF,
         0xFF00,
         0xFF0000,
         6,
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC},
         {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ptc::Format format(c.bits, c.r, c.g, c.b, 0);
        ptc::Surface surface(2, 2, rgb32());
        surface.load(c.bytes.data(), 2, 2, c.pitch, format, palette);
        const auto *pixels = static_cast<const std::uint32_t *>(surface.lock());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[i], c.expected[i]) << "pixel " << i;
        surface.unlock();
    }
}

TEST(Surface, NewSurfacesAreBlackAndCopiesAreWhole)
{
    ptc::Surface a(4, 3, rgb32());
    ptc::Surface b(4, 3, rgb32());
    EXPECT_EQ(a.width(), 4);
    EXPECT_EQ(a.height(), 3);
    auto *pa = static_cast<std::uint32_t *>(a.lock());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(pa[i], 0u);
        // Gives every pixel its own value, 0x010101 up to 0x0C0C0C, so one copied to the wrong
        // place would show.
        pa[i] = 0x00010101u * std::uint32_t(i + 1);
    }
    a.unlock();
    a.copy(b);
    const auto *pb = static_cast<const std::uint32_t *>(b.lock());
    EXPECT_EQ(std::memcmp(pa, pb, 12 * 4), 0);
    b.unlock();

    // Other sizes: only the overlapping top-left part moves, nothing outside either surface.
    ptc::Surface small(2, 2, rgb32());
    a.copy(small);
    const auto *ps = static_cast<const std::uint32_t *>(small.lock());
    EXPECT_EQ(ps[0], pa[0]);
    EXPECT_EQ(ps[1], pa[1]);
    // The second row of the small surface comes from index 4, because the source is four pixels
    // wide. Index 2 here would mean the row widths had been mixed up.
    EXPECT_EQ(ps[2], pa[4]);
    EXPECT_EQ(ps[3], pa[5]);
    small.unlock();
}

TEST(Surface, RejectsFormatsItCannotHold)
{
    // An 8-bit format without colour masks is refused both as a surface's own format and as the
    // source of a load.
    ptc::Format indexed(8, 0, 0, 0, 0);
    EXPECT_THROW(ptc::Surface(4, 4, indexed), ptc::DynamicError);
    ptc::Surface surface(4, 4, rgb32());
    // Four rows of four one-byte pixels, so the buffer fits the call and the format alone is the
    // reason for the error.
    std::uint8_t bytes[16] = {};
    EXPECT_THROW(surface.load(bytes, 4, 4, 4, indexed, ptc::Palette()), ptc::DynamicError);
}

TEST(DynamicError, ReportWritesTheMessageToStandardError)
{
    const ptc::DynamicError error("could not load image");
    EXPECT_EQ(error.message(), "could not load image");
    // Capturing has to start before report() writes. The newline in the output is added by
    // report(); message() returns the text without it.
    testing::internal::CaptureStderr();
    error.report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not load image\n");
}

TEST(Window, OpeningWithoutADisplayThrows)
{
    // No X server and no Wayland compositor to talk to.
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("DISPLAY", ":987654", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // No session exists here, so open() goes to the real window system, which the settings above
    // leave without a display.
    ptc::Console console;
    // A try block and not EXPECT_THROW, because the message of the error is checked as well as its
    // type.
    try {
        console.open("Tarvinox", rgb32(), 0);
        FAIL() << "open() succeeded without a display";
    } catch (const ptc::DynamicError &error) {
        EXPECT_EQ(error.message(), "could not open display");
    }
    // A console that failed to open can still be asked for a key and reports none.
    EXPECT_FALSE(console.key());
}

TEST(Window, ScaleAndPlacement)
{
    // The smaller of the two whole quotients decides: 1279 x 1024 allows 3 across and 4 down, so
    // 3. A desktop of 100 x 100 would give 0, which is raised to 1.
    struct ScaleCase {
        int desktopW, desktopH, expected;
    };
    // The largest whole multiple that fits, never below one.
    for (const ScaleCase &c :
         {ScaleCase{1920, 1080, 4}, ScaleCase{1024, 768, 3}, ScaleCase{1280, 1024, 4}, ScaleCase{1279, 1024, 3},
          ScaleCase{640, 480, 2}, ScaleCase{320, 240, 1}, ScaleCase{100, 100, 1}, ScaleCase{3840, 2160, 9}}) {
        EXPECT_EQ(ptc::windowScale(320, 240, c.desktopW, c.desktopH), c.expected) << c.desktopW << "x" << c.desktopH;
    }
    // The result is the smaller of the scale asked for and the largest that fits, so 16 on 1920 x
    // 1080 opens at 4.
    struct OpeningCase {
        int asked, desktopW, desktopH, expected;
    };
    // A scale asked for opens as asked when it fits, else at the largest that fits; none asked
    // (0) is the largest that fits.
    for (const OpeningCase &c :
         {OpeningCase{0, 1920, 1080, 4}, OpeningCase{1, 1920, 1080, 1}, OpeningCase{2, 1920, 1080, 2},
          OpeningCase{4, 1920, 1080, 4}, OpeningCase{5, 1920, 1080, 4}, OpeningCase{16, 1920, 1080, 4},
          OpeningCase{3, 1024, 768, 3}, OpeningCase{4, 1024, 768, 3}, OpeningCase{4, 1279, 1024, 3},
          OpeningCase{2, 320, 240, 1}, OpeningCase{3, 100, 100, 1}, OpeningCase{0, 100, 100, 1},
          OpeningCase{16, 3840, 2160, 9}}) {
        EXPECT_EQ(ptc::openingScale(c.asked, 320, 240, c.desktopW, c.desktopH), c.expected)
            << c.asked << " on " << c.desktopW << "x" << c.desktopH;
    }
    struct PlaceCase {
        int outW, outH;
        ptc::Placement expected;
    };
    // Where the frame fits, it is drawn at a whole multiple and centred, with half pixels dropped:
    // 959 x 719 holds a scale of 2, leaving (959 - 640) / 2 = 159 and (719 - 480) / 2 = 119. Where
    // it does not fit, it shrinks in proportion: 400 x 200 is limited by its height, so the width
    // is 320 x 200 / 240 = 266 and x is (400 - 266) / 2 = 67.
    const PlaceCase places[] = {
        {320, 240, {0, 0, 320, 240}},   {640, 480, {0, 0, 640, 480}},     {800, 480, {80, 0, 640, 480}},
        {640, 700, {0, 110, 640, 480}}, {959, 719, {159, 119, 640, 480}}, {1000, 500, {180, 10, 640, 480}},
        {160, 240, {0, 60, 160, 120}},  {400, 200, {67, 0, 266, 200}},
    };
    for (const PlaceCase &c : places) {
        const ptc::Placement p = ptc::placeFrame(320, 240, c.outW, c.outH);
        EXPECT_EQ(p.x, c.expected.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(p.y, c.expected.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(p.width, c.expected.width) << c.outW << "x" << c.outH;
        EXPECT_EQ(p.height, c.expected.height) << c.outW << "x" << c.outH;
    }
}
