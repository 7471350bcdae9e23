// The console's window backend over SDL2: a resizable window, whole-multiple nearest-neighbour
// scaling with the 4:3 aspect kept, presents paced to the display's refresh, a latched key.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ptc/console_window.h"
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

// The window size to open: the largest whole multiple of the frame that fits in the desktop's
// usable area, never below one. A larger scale asked for is brought down to it.
int windowScale(int width, int height, int desktopW, int desktopH);
// The multiple the window opens at: the one asked for (0: none), brought down to windowScale's
// when it does not fit.
int openingScale(int asked, int width, int height, int desktopW, int desktopH);

class Console::Window {
public:
    // Throws DynamicError("could not open display") when no window can be made.
    Window(const std::string &title, int width, int height, WindowMode mode);
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Shows width x height pixels (0x00RRGGBB), then waits out the rest of the frame period.
    void present(const std::uint32_t *pixels);
    // True once any key was pressed, the window was closed (or destroyed by another program),
    // or SIGINT or SIGTERM came.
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
    struct GoneWatch;
    std::unique_ptr<GoneWatch> goneWatch_; // tells when another program destroyed the window
    bool gone_ = false;                    // ... and it has been told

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
