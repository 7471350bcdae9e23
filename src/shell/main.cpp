// Tarvinox: the entry point.
#include "platform/system.h"
#include "shell/program.h"

int main(int argc, char **argv)
{
    os::ProgramStart start(argc, argv);
    return runProgram(start.argc(), start.argv(), SequenceWatch{});
}
