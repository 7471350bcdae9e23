// Tarvinox: the entry point.
#include "platform/system.h"
#include "shell/program.h"

int main(int argc, char **argv)
{
    os::attachConsole();
    return runProgram(argc, argv, SequenceWatch{});
}
