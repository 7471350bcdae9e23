// The console's SDL window under a real X server (run by xvfb-run): size, scaling, borders and
// the latched key, checked from outside with xdotool and ImageMagick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/ptc/ptc.h"

namespace {

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Grabs the window's contents as a binary PPM through ImageMagick.
Image capture(const std::string &window)
{
    const std::string path = testing::TempDir() + "tarvinox-window.ppm";
    std::system(("import -window " + window + " -depth 8 ppm:" + path).c_str());
    Image image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255)
        return Image{};
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    for (auto &p : image.pixels) {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char *>(rgb), 3);
        p = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return image;
}

std::uint32_t pattern(int x, int y)
{
    return std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y) << 8 | std::uint32_t((x >> 8) * 0x80 + ((x + y) & 0x7F));
}

// Presents for a while so that the X server and SDL settle.
void presentFor(ptc::Console &console, std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        console.update();
}

// Counts the pixels of the image that differ from the frame scaled by scale at (left, top),
// black outside it.
int mismatches(const Image &image, int left, int top, int scale)
{
    int bad = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int fx = x - left, fy = y - top;
            const bool inside = fx >= 0 && fy >= 0 && fx < 320 * scale && fy < 240 * scale;
            const std::uint32_t want = inside ? pattern(fx / scale, fy / scale) : 0u;
            bad += image.at(x, y) != want;
        }
    }
    return bad;
}

// Asks the window to close, as a window manager's close button does: WM_DELETE_WINDOW.
bool requestClose(const std::string &window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(std::stoul(window));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

// Pings the window as a desktop does (_NET_WM_PING) and waits up to `limit` for the answer a
// responsive window sends back through the root window.
bool answersPing(const std::string &window, std::chrono::milliseconds limit)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    constexpr long kStamp = 4242;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(std::stoul(window));
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = kStamp;
    event.xclient.data.l[2] = long(event.xclient.window);
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        while (!answered && XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                       reply.xclient.data.l[0] == long(ping) && reply.xclient.data.l[1] == kStamp;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    return answered;
}

} // namespace

TEST(WindowUnderX, ScalesByWholeMultiplesKeepsTheAspectAndLatchesAKey)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run -s '-screen 0 1024x768x24'";
    ptc::Console console;
    console.option("default width 320");
    console.option("default height 240");
    ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    console.open("Tarvinox", format, 0);

    ptc::Surface frame(320, 240, format);
    auto *pixels = static_cast<std::uint32_t *>(frame.lock());
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * 320 + x] = pattern(x, y);
    frame.unlock();
    frame.copy(console);
    presentFor(console, std::chrono::milliseconds(300));

    const std::string window = run("xdotool search --sync --name '^Tarvinox$' | head -n 1");
    ASSERT_FALSE(window.empty());
    // A 1024x768 desktop takes 320x240 three times over, the largest multiple that fits.
    EXPECT_NE(run("xdotool getwindowgeometry --shell " + window).find("WIDTH=960\nHEIGHT=720"), std::string::npos);
    const Image whole = capture(window);
    ASSERT_EQ(whole.width, 960);
    ASSERT_EQ(whole.height, 720);
    EXPECT_EQ(mismatches(whole, 0, 0, 3), 0);

    // Wider than 4:3: the frame stays twice its size, centred between black borders.
    run("xdotool windowsize --sync " + window + " 800 500");
    presentFor(console, std::chrono::milliseconds(300));
    const Image wide = capture(window);
    ASSERT_EQ(wide.width, 800);
    ASSERT_EQ(wide.height, 500);
    EXPECT_EQ(mismatches(wide, 80, 10, 2), 0);

    EXPECT_FALSE(console.key());
    auto typed = std::async(std::launch::async, [&] {
        return run("xdotool windowfocus --sync " + window + " key --delay 50 space && echo sent");
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!console.key() && std::chrono::steady_clock::now() < deadline)
        console.update();
    EXPECT_EQ(typed.get(), "sent");
    EXPECT_TRUE(console.key());
    console.update();
    EXPECT_TRUE(console.key()); // latched: never consumed
    console.close();
}

TEST(WindowUnderX, ClosingTheWindowCountsAsAKey)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ptc::Console console;
    console.open("Tarvinox", ptc::Format(32, 0xFF0000, 0xFF00, 0xFF, 0), 0);
    presentFor(console, std::chrono::milliseconds(100));
    const std::string window = run("xdotool search --sync --name '^Tarvinox$' | head -n 1");
    ASSERT_FALSE(window.empty());
    EXPECT_FALSE(console.key());
    ASSERT_TRUE(requestClose(window));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!console.key() && std::chrono::steady_clock::now() < deadline)
        console.update();
    EXPECT_TRUE(console.key());
    console.close();
}

TEST(WindowUnderX, AnswersTheDesktopWhileAWaitReadsTheTimer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ptc::Console console;
    console.open("Tarvinox", ptc::Format(32, 0xFF0000, 0xFF00, 0xFF, 0), 0);
    presentFor(console, std::chrono::milliseconds(100));
    const std::string window = run("xdotool search --sync --name '^Tarvinox$' | head -n 1");
    ASSERT_FALSE(window.empty());

    // A wait like the title card's: nothing but timer reads, no present, no key test. The
    // desktop's ping is answered during it, not after.
    ptc::Timer timer;
    timer.start();
    timer.set(0.0);
    auto answered =
        std::async(std::launch::async, [&] { return answersPing(window, std::chrono::milliseconds(1500)); });
    while (timer.time() < 2.0) {
    }
    EXPECT_TRUE(answered.get());
    EXPECT_FALSE(console.key()); // a ping is no key
    console.close();
}
