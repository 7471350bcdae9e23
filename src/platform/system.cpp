// The program's start, its fatal errors and its help's words on Linux and other POSIX systems:
// the arguments as given, standard error read by whoever started it.
#include "platform/system.h"

namespace platform {

ProgramStart::ProgramStart(int argc, char **argv) : arguments_(argv, argv + argc)
{
    for (std::string &argument : arguments_)
        pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

void showFatalError(const std::string &) {}

const char *programFileName() { return "tarvinox"; }

bool hasInstalledDataFolder() { return true; }

const HelpWords &helpWords()
{
    static const HelpWords words{
        "SIGINT (Ctrl-C) or SIGTERM",
        "-h, --help    ",
        "DIR/data",
        "    data/ in the working folder\n"
        "    data/ beside the program\n"
        "    the installed data folder (share/tarvinox/data beside the program's\n"
        "    bin/, or share/games/tarvinox/data beside games/ as Debian installs\n"
        "    games)\n",
    };
    return words;
}

} // namespace platform
