// What the console asks of the build's window backend: the mode a window opens in, the calls
// that open, show and ask the window, and the timer's waiting read. The backend's folder
// (platform/sdl/ or platform/web/) defines them and its own Console::Window; the console
// never sees that class, only these calls.
#pragma once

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

// Opens the window of width x height console pixels. Throws DynamicError("could not open
// display") when no window can be made.
std::unique_ptr<Console::Window, Console::WindowCloser> openWindow(const std::string &title, int width, int height,
                                                                   WindowMode mode);
// Shows width x height pixels (0x00RRGGBB), the size the window was opened at, then waits out
// the rest of the frame period.
void presentWindow(Console::Window &window, const std::uint32_t *pixels);
// True once any key was pressed (or the window closed, or the program interrupted).
bool windowKey(Console::Window &window);
// True once SIGINT or SIGTERM came while the window was open.
bool windowInterrupted(const Console::Window &window);

// A timer read outside an offline session. Reads that follow one another with no present
// between them make a waiting loop: from the second on, each pumps the open window's events
// and sleeps two milliseconds, so the window answers the desktop and the wait leaves the
// processor idle (in the browser, every 256th read gives the page a turn). Without an open
// window it does nothing.
void windowTimerRead();

} // namespace ptc
