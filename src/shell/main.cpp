// Tarvinox: the entry point.
#include "shell/program.h"

#if defined(_WIN32)
#include "platform/windows/console_windows.h"
#endif

int main(int argc, char **argv)
{
#if defined(_WIN32)
    // Comes first because runProgram may write a usage error before any window opens.
    windows_console::attachParentConsole();
#endif
    return runProgram(argc, argv, SequenceWatch{});
}
