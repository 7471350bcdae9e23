// A command line's walk, shared by the programs: each argument in turn, an option's name and
// its value (the next argument, or what follows '=' as in --scale=3).
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

// A bad command line; what() is one line without the program's name.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ArgumentReader {
public:
    // The arguments after the program's name.
    ArgumentReader(int argc, const char *const *argv) : argc_(argc), argv_(argv) {}

    // Moves to the next argument; false when there is none left.
    bool next()
    {
        if (++i_ >= argc_)
            return false;
        arg_ = argv_[i_];
        name_ = arg_;
        inline_.clear();
        hasInline_ = false;
        if (arg_.rfind("--", 0) == 0) {
            if (const auto eq = arg_.find('='); eq != std::string::npos) {
                name_ = arg_.substr(0, eq);
                inline_ = arg_.substr(eq + 1);
                hasInline_ = true;
            }
        }
        return true;
    }

    const std::string &arg() const { return arg_; }   // the argument as given
    const std::string &name() const { return name_; } // the option's name, before any '='

    // The option's value: what followed '=', else the next argument (which is then used up).
    // Throws UsageError when there is none.
    std::string value()
    {
        if (hasInline_)
            return inline_;
        if (i_ + 1 >= argc_)
            throw UsageError(name_ + " needs a value");
        return argv_[++i_];
    }

    // For an option that takes no value: throws UsageError when one was given with '='.
    void noValue() const
    {
        if (hasInline_)
            throw UsageError(name_ + " takes no value");
    }

private:
    int argc_;
    const char *const *argv_;
    int i_ = -1;
    std::string arg_, name_, inline_;
    bool hasInline_ = false;
};

// Writes a program's answer (--help, --version) to standard output and closes it. Returns the
// exit status: 0, or 1 after one line on standard error when the text could not be written or
// standard output not closed (a full disk, a closed pipe), so that a failure is never success.
inline int writeAnswer(const char *program, const std::string &text)
{
    errno = 0;
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    const int writeError = errno;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (written && closed)
        return 0;
    const int error = !written ? writeError : errno;
    std::fprintf(stderr, "%s: cannot write to standard output%s%s\n", program, error ? ": " : "",
                 error ? std::strerror(error) : "");
    return 1;
}
