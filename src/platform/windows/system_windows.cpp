// The operating system on Windows: the program's folder from the module's own file name, and
// the console and message box of console_windows.cpp.
#include "platform/system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <system_error>

#include "platform/windows/console_windows.h"

namespace fs = std::filesystem;

namespace os {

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

void attachConsole() { windows_console::attachParentConsole(); }

void showFatalError(const std::string &text) { windows_console::showErrorIfNoConsole(text); }

} // namespace os
