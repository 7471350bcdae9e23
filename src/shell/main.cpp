// Tarvinox: the entry point.
#include "platform/files.h"
#include "shell/program.h"

#if defined(_WIN32)
#include "platform/windows/console_windows.h"
#endif

int main(int argc, char **argv)
{
    // Before anything opens a file: a closed descriptor 2 must not become, say, the display's socket.
    platform::openStandardDescriptors();
#if defined(_WIN32)
    windows_console::attachParentConsole();
#endif
    return runProgram(argc, argv, SequenceWatch{});
}
