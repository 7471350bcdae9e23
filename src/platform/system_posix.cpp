// The operating system on Linux, macOS and in the browser: the arguments as given, standard
// error read by whoever started the program, the program's folder from the system where it
// can say, else from the path the program was started by.
#include "platform/system.h"

#include <cstring>
#include <system_error>

#if defined(__APPLE__)
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace fs = std::filesystem;

namespace os {

fs::path programFolder(const char *argv0)
{
    std::error_code error;
#if defined(__linux__)
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute())
        return self.parent_path();
#elif defined(__APPLE__)
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (size > 0 && _NSGetExecutablePath(buffer.data(), &size) == 0) {
        const fs::path self = fs::weakly_canonical(fs::path(buffer.c_str()), error);
        if (!error)
            return self.parent_path();
    }
#endif
    // Elsewhere, a path the program was started by names its folder; a bare name found on the
    // PATH does not.
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        const fs::path self = fs::weakly_canonical(fs::path(argv0), error);
        if (!error)
            return self.parent_path();
    }
    return {};
}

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

} // namespace os
