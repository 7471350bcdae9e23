// What the shell asks of the operating system: the program's own folder, and where its
// messages go. One implementation per system, chosen by the build: system_posix.cpp (Linux,
// macOS, the browser) or windows/system_windows.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace os {

// The folder of the running program's executable, or an empty path when it cannot be told.
// argv0 is the program's first argument, used where the system cannot say.
std::filesystem::path programFolder(const char *argv0);

// Called first in main, before anything is written. Windows: a program linked for the desktop
// gets no console of its own; started from one, its standard streams are joined to that
// console. Elsewhere the streams are already where they should be, and nothing happens.
void attachConsole();

// The error that ends the program, once it is on standard error. Windows: shown in a message
// box too when the program has no console and no redirected standard error (started from
// Explorer); a run whose messages are read never blocks on a box. Elsewhere nothing more.
void showFatalError(const std::string &text);

} // namespace os
