// Tarvinox: the entry point. Takes nothing from the command line.
#include "shell/demo.h"

int main()
{
    return runDemo();
}
