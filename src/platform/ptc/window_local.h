// The console's SDL2 window backend: a resizable window, whole-multiple nearest-neighbour
// scaling with the 4:3 aspect kept, presents paced to the display's refresh, a latched key.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ptc/ptc.h"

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

// The window size to open: the largest whole multiple of the frame that fits in nine tenths of
// the desktop's usable area, never below one.
int windowScale(int width, int height, int desktopW, int desktopH);

// How the window shows the console: fullscreen on the desktop, or a window at `scale` times the
// console's size (0: the largest multiple that fits).
struct WindowMode {
    bool fullscreen = false;
    int scale = 0;
};

// A timer read outside an offline session. Reads that follow one another with no present
// between them make a waiting loop: from the second on, each pumps the open window's events
// and sleeps two milliseconds, so the window answers the desktop and the wait leaves the
// processor idle. Without an open window it does nothing.
void windowTimerRead();

class Console::Window {
public:
    // Throws DynamicError("could not open display") when no window can be made.
    Window(const std::string &title, int width, int height, WindowMode mode);
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Shows width x height pixels (0x00RRGGBB), then waits out the rest of the frame period.
    void present(const std::uint32_t *pixels);
    // True once any key was pressed or the window was closed.
    bool key();
    // See windowTimerRead().
    void timerRead();

private:
    friend void windowTimerRead();
    static Window *open_; // the window on the desktop, for the timer's waiting reads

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
