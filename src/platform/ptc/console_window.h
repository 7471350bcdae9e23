// What the console asks of either window backend: the mode a window opens in and the timer's
// waiting read. The window itself, Console::Window, is the backend's own, declared in its
// folder's window.h (platform/sdl/ or platform/web/): the build puts the folder of the backend
// it compiles on the include path, as it picks that backend's sources.
#pragma once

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
