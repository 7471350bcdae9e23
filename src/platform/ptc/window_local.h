// The console's window backend: SDL2 (a resizable window, whole-multiple nearest-neighbour
// scaling with the 4:3 aspect kept, presents paced to the display's refresh, a latched key),
// or in the WebAssembly build the page's canvas (platform/web).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ptc/ptc.h"

namespace ptc {

// How the window shows the console: fullscreen on the desktop, or a window at `scale` times the
// console's size (0: the largest multiple that fits).
struct WindowMode {
    bool fullscreen = false;
    int scale = 0;
};

// A timer read outside an offline session. Reads that follow one another with no present
// between them make a waiting loop: from the second on, each pumps the open window's events
// and sleeps two milliseconds, so the window answers the desktop and the wait leaves the
// processor idle (in the browser, every 256th read gives the page a turn). Without an open
// window it does nothing.
void windowTimerRead();

} // namespace ptc

#if defined(__EMSCRIPTEN__)

namespace ptc {

class Console::Window {
public:
    // Throws DynamicError("could not open display") when the page has no canvas. The page
    // itself scales the picture and offers fullscreen, so the mode is not looked at.
    Window(const std::string &title, int width, int height, WindowMode mode);
    // Tells the page that the demo has closed its console.
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Draws width x height pixels (0x00RRGGBB) into the canvas, then yields to the browser
    // until its next animation frame.
    void present(const std::uint32_t *pixels);
    // True once any key was pressed or the picture clicked.
    bool key();
    // The page ends the demo with a key or a click: never interrupted by a signal.
    bool interrupted() const { return false; }

private:
    int width_;
    int height_;
    std::unique_ptr<std::uint8_t[]> rgba_; // the frame as the canvas takes it: R, G, B, 255
};

} // namespace ptc

#else

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace ptc {

// Where a width x height frame lands in an output of outW x outH pixels: the largest whole
// multiple that fits, centred; an output smaller than the frame gets the largest 4:3 fit.
struct Placement {
    int x, y, width, height;
};
Placement placeFrame(int width, int height, int outW, int outH);

// The window size to open: the largest whole multiple of the frame that fits in the desktop's
// usable area, never below one. A larger scale asked for is brought down to it.
int windowScale(int width, int height, int desktopW, int desktopH);

class Console::Window {
public:
    // Throws DynamicError("could not open display") when no window can be made.
    Window(const std::string &title, int width, int height, WindowMode mode);
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Shows width x height pixels (0x00RRGGBB), then waits out the rest of the frame period.
    void present(const std::uint32_t *pixels);
    // True once any key was pressed, the window was closed, or SIGINT or SIGTERM came.
    bool key();
    // True once SIGINT or SIGTERM came while the window was open.
    bool interrupted() const;
    // See windowTimerRead().
    void timerRead();

private:
    friend void windowTimerRead();
    static Window *open_; // the window on the desktop, for the timer's waiting reads
    struct Signals;
    std::unique_ptr<Signals> signals_; // SIGINT and SIGTERM caught while the window lives

    void pumpEvents();
    void pace();

    int width_;
    int height_;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    bool latched_ = false;
    int readsSincePresent_ = 0;
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point next_{};
};

} // namespace ptc

#endif
