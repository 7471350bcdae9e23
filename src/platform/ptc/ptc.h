// The pixel console: window, pixel formats, surfaces, key test, timer and error type.
// The demo sees only this header; the window (SDL2, or the page's canvas in the browser) and
// offline backends live behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace music {
class HeardClock;
}

namespace offline::detail {
struct SessionState;
}

namespace ptc {

// The console library's error: built from a message, thrown, caught by the demo's one handler.
class DynamicError {
public:
    explicit DynamicError(const std::string &message);
    const std::string &message() const { return message_; }
    // Shows the message to the user: standard error (never blocks).
    void report() const;

private:
    std::string message_;
};

// A direct-colour pixel format: bits per pixel and channel masks.
class Format {
public:
    Format(int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0);
    ~Format();
    int bits() const { return bits_; }
    std::uint32_t r() const { return r_; }
    std::uint32_t g() const { return g_; }
    std::uint32_t b() const { return b_; }
    std::uint32_t a() const { return a_; }

private:
    int bits_;
    std::uint32_t r_, g_, b_, a_;
};

// A palette; direct-colour formats never read it.
class Palette {
public:
    Palette();
    ~Palette();
};

class Surface;

class Console {
public:
    Console();
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // Options are read by open(): "default width N", "default height N", "default output";
    // and, for the window, "fullscreen output" (the whole desktop, the picture scaled by whole
    // multiples with black borders, no mouse pointer) and "window scale N" (the window at N
    // times the console's size instead of the largest multiple that fits).
    void option(const std::string &text);
    void open(const std::string &title, const Format &format, int pages = 0);
    void close();
    // Shows what was last copied onto the console.
    void update();
    // True while a key press (or a window close) waits; the press is never consumed.
    bool key();
    // True once the program was asked to end by a signal (SIGINT, SIGTERM) while the window is
    // open; such a signal also counts as a key press. Never in an offline session.
    bool interrupted();
    int width() const { return width_; }
    int height() const { return height_; }

    // The window: the build's window backend's own (platform/sdl/ or platform/web/), made and
    // driven through the calls of console_window.h, which that backend defines.
    class Window;
    struct WindowCloser {
        void operator()(Window *window) const;
    };

private:
    friend class Surface;
    void receive(const std::uint32_t *pixels, int width, int height);

    int width_ = 320;
    int height_ = 240;
    bool fullscreen_ = false;
    int windowScale_ = 0; // 0: the largest multiple that fits
    bool open_ = false;
    std::unique_ptr<std::uint32_t[]> pixels_;
    // Exactly one of the two backends: the offline session that was live at creation, or
    // (when there was none) the window (SDL, or the page's canvas), made by open().
    std::shared_ptr<offline::detail::SessionState> session_;
    std::unique_ptr<Window, WindowCloser> window_;
};

class Surface {
public:
    Surface(int width, int height, const Format &format);
    ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Address of pixel (0, 0); rows of width pixels, top row first, no gaps.
    void *lock();
    void unlock();
    // Converts width x height pixels of the given format (pitch in bytes) into this surface.
    void load(const void *pixels, int width, int height, int pitch, const Format &format, const Palette &palette);
    void copy(Console &console);
    void copy(Surface &surface);

private:
    int width_;
    int height_;
    std::uint32_t r_, g_, b_; // the surface format's channel masks
    std::unique_ptr<std::uint32_t[]> pixels_;
};

// Seconds as double, counting on from the value last set, on the monotonic clock (in an offline
// session, the virtual clock). Outside an offline session a timer may be handed the music's
// clock (follow): from the moment that music started, if it started after the timer was last
// set or started, the timer follows the music as heard (the clock that fires the music's syncs)
// instead of the monotonic clock. Reads that follow one another with no present between them
// (a waiting loop) keep the window answering: each pumps its events (a key or a close only
// latches) and gives the processor away for a moment.
class Timer {
public:
    Timer();
    ~Timer();
    void start();
    void stop();
    void set(double seconds);
    double time();
    // The music's clock to follow from now on (null: none). An offline session's timer keeps
    // to the virtual clock.
    void follow(std::shared_ptr<music::HeardClock> music);

private:
    double clock();   // the underlying clock: monotonic seconds, or the virtual clock
    double reading(); // the timer's value now

    double base_ = 0.0; // the value at mark_ (while stopped: the value it holds)
    double mark_ = 0.0; // clock reading when it was set or last started
    bool running_ = false;
    std::shared_ptr<offline::detail::SessionState> session_; // set when made inside a session
    std::shared_ptr<music::HeardClock> music_;               // the music followed, or null
};

} // namespace ptc
