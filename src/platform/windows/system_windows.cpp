// The operating system on Windows: the program's start (its UTF-8 arguments, the console it
// joins, whether anyone reads its standard error), its message box, its help's words, and the
// program's folder from the module's own file name.
#include "platform/system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

// Decided once, at the start: nobody reads standard error, so a fatal error goes in a box.
// (Later the handles can no longer tell: the quiet-stderr helper's _dup2 gives the process a
// standard error handle of its own while SDL opens the window.)
bool unseen = false;

// The console's output code page when the program came, restored when it leaves.
UINT consoleCodePage = 0;

bool usable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::wstring wide(const std::string &text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return L"";
    std::wstring result(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), length);
    result.resize(std::size_t(length - 1));
    return result;
}

std::string utf8(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return "";
    std::string result(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(std::size_t(length - 1));
    return result;
}

void restoreConsoleCodePage()
{
    if (consoleCodePage != 0)
        SetConsoleOutputCP(consoleCodePage);
}

} // namespace

fs::path programFolder(const char *argv0)
{
    std::error_code error;
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length > 0 && length < buffer.size()) {
        buffer.resize(length);
        return fs::path(buffer).parent_path();
    }
    // A path the program was started by names its folder; a bare name found on the PATH does not.
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        const fs::path self = fs::weakly_canonical(fs::path(argv0), error);
        if (!error)
            return self.parent_path();
    }
    return {};
}

ProgramStart::ProgramStart(int argc, char **argv)
{
    const bool ownConsole = GetConsoleWindow() != nullptr;
    const bool redirected = usable(STD_ERROR_HANDLE);
    // A program linked for the desktop gets no console of its own; started from one (cmd,
    // PowerShell) with its streams leading nowhere, it joins that console. Streams redirected
    // to a file or a pipe stay as they are.
    bool joined = false;
    if (!redirected && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        joined = true;
    }
    unseen = !ownConsole && !redirected && !joined;

    // The program writes UTF-8 (folder names in any script); a console shows it as such. The
    // C library's text mode may convert the bytes on their way to a console on its own terms,
    // and an unbuffered stream may reach it a byte at a time, splitting a letter: a stream
    // that is a console gets the bytes untouched (the console starts a new line at '\n' by
    // itself), a line or a text at a time (each message is flushed when written). Files and
    // pipes keep their CR LF line ends.
    bool console = false;
    for (std::FILE *stream : {stdout, stderr}) {
        DWORD mode = 0;
        const HANDLE handle = HANDLE(_get_osfhandle(_fileno(stream)));
        if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
            std::fflush(stream);
            _setmode(_fileno(stream), _O_BINARY);
            std::setvbuf(stream, nullptr, _IOFBF, 4096);
            console = true;
        }
    }
    if (console) {
        const UINT previous = GetConsoleOutputCP();
        if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
            consoleCodePage = previous;
            std::atexit(restoreConsoleCodePage);
        }
    }

    // The arguments as typed, whatever the ANSI code page could hold of them.
    int count = 0;
    if (wchar_t **wideArguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments_.push_back(utf8(wideArguments[i]));
        LocalFree(wideArguments);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    for (std::string &argument : arguments_)
        pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

void showFatalError(const std::string &text)
{
    if (unseen)
        MessageBoxW(nullptr, wide(text).c_str(), L"Tarvinox", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

const char *programFileName() { return "tarvinox.exe"; }

bool hasInstalledDataFolder() { return false; }

const HelpWords &helpWords()
{
    static const HelpWords words{
        "Ctrl+C in the console",
        "-h, --help, /?",
        "DIR\\data",
        "    data\\ in the working folder\n"
        "    data\\ beside tarvinox.exe (where the zip file puts it)\n",
    };
    return words;
}

} // namespace os
