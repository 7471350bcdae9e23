// Windows: the console's control events, caught while the demo's window is open.
#include "platform/windows/console_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <csignal>

namespace windows_console {

namespace {

std::atomic<void (*)(int)> noted{nullptr};

BOOL WINAPI onControl(DWORD event)
{
    void (*note)(int) = noted.load();
    if (note == nullptr)
        return FALSE;
    note(SIGINT);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(5000); // the program ends meanwhile; Windows ends it when this returns
    return TRUE;
}

} // namespace

ConsoleControlCatch::ConsoleControlCatch(void (*note)(int))
{
    noted.store(note);
    SetConsoleCtrlHandler(onControl, TRUE);
}

ConsoleControlCatch::~ConsoleControlCatch()
{
    SetConsoleCtrlHandler(onControl, FALSE);
    noted.store(nullptr);
}

} // namespace windows_console
