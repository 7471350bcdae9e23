// Windows: joins the parent's console, and shows the fatal error in a box when no one would
// read it otherwise.
#include "platform/windows/console_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace windows_console {

namespace {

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

} // namespace

void attachParentConsole()
{
    if (usable(STD_ERROR_HANDLE))
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

void showErrorIfNoConsole(const std::string &text)
{
    // A console of its own or its parent's, or a standard error redirected somewhere.
    if (GetConsoleWindow() != nullptr || usable(STD_ERROR_HANDLE))
        return;
    MessageBoxW(nullptr, wide(text).c_str(), L"Tarvinox", MB_OK | MB_ICONERROR);
}

} // namespace windows_console
