// Tarvinox: the entry point.
#include "platform/files.h"
#include "platform/system.h"
#include "shell/program.h"

int main(int argc, char **argv)
{
    // Before anything opens a file: a closed descriptor 2 must not become, say, the display's socket.
    platform::openStandardDescriptors();
    os::ProgramStart start(argc, argv);
    return runProgram(start.argc(), start.argv(), SequenceWatch{});
}
