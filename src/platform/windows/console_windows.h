// Windows: the console's control events (Ctrl+C, Ctrl+Break, the console window closed, the
// user logging off, the system shutting down), caught while the demo's window is open.
#pragma once

namespace windows_console {

// While this lives, each control event calls `note` (as SIGINT's handler is called elsewhere)
// and is taken as handled: the demo ends as a key ends it, with status 0. When the console is
// being closed or the session ends, Windows ends the process as soon as the handler returns,
// so the handler waits (a few seconds at most, as Windows allows) for the program to finish.
class ConsoleControlCatch {
public:
    explicit ConsoleControlCatch(void (*note)(int));
    ~ConsoleControlCatch();
    ConsoleControlCatch(const ConsoleControlCatch &) = delete;
    ConsoleControlCatch &operator=(const ConsoleControlCatch &) = delete;
};

} // namespace windows_console
