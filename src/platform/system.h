// What the shell asks of the operating system: how the program starts (its arguments, its
// console), the program's own folder, where a fatal error is shown, and the words its help uses
// for what differs between systems. One implementation per system, chosen by the build:
// system_posix.cpp (Linux, macOS, the browser) or windows/system_windows.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace os {

// Made first in main, before anything opens a file or writes a line. Holds the program's
// arguments in UTF-8 (on Windows read from the wide command line, so that any folder name
// arrives whole). On Windows it also decides, once, whether anyone sees the program's
// standard error: a program started from a console joins it (and writes UTF-8 to it); one
// started without a console and without a redirected standard error (from Explorer) shows
// its fatal error in a message box instead (showFatalError). Elsewhere the arguments are as
// given and the streams already where they should be.
class ProgramStart {
public:
    ProgramStart(int argc, char **argv);
    ProgramStart(const ProgramStart &) = delete;
    ProgramStart &operator=(const ProgramStart &) = delete;

    int argc() const { return int(arguments_.size()); }
    char **argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char *> pointers_; // into arguments_, then a null pointer
};

// The folder of the running program's executable, or an empty path when it cannot be told.
// argv0 is the program's first argument, used where the system cannot say.
std::filesystem::path programFolder(const char *argv0);

// The error that ends the program, once it is on standard error. Windows: shown in a message
// box titled "Tarvinox" too when the program was started without a console and without a
// redirected standard error (from Explorer); a run whose messages are read (a console, a
// test, a script) never blocks on a box. Elsewhere nothing more.
void showFatalError(const std::string &text);

// The program's file name as its users see it ("tarvinox.exe" on Windows).
const char *programFileName();

// Whether the program is installed apart from its data (Linux: bin/ and share/), so that the
// installed data folder is searched; a Windows program is unzipped with its data beside it.
bool hasInstalledDataFolder();

// The lines of the --help text that differ between systems.
struct HelpWords {
    const char *endings;    // what ends the demo besides a key and closing the window
    const char *helpOption; // the help option's column in the list of options
    const char *dataFolder; // DIR's data folder, as written on this system ("DIR/data")
    const char *search;     // the folders searched for the data, one line each
};
const HelpWords &helpWords();

} // namespace os
