// Keeps the chatter that libraries print on standard error while they probe for a device
// (ALSA without a sound card, Wayland without a runtime folder) out of the program's output.
#pragma once

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace platform::detail {

// Standard error goes to /dev/null for as long as this lives.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

} // namespace platform::detail
