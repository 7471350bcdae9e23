// Keeps the chatter that libraries print on standard error while they probe for a device
// (ALSA without a sound card, Wayland without a runtime folder) out of the program's output.
#pragma once

#include <cstdio>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform::detail {

#if defined(_WIN32)
// The C runtime's names for the descriptor calls, and Windows' null device.
inline int duplicate(int fd) { return _dup(fd); }
inline int duplicateTo(int fd, int to) { return _dup2(fd, to); }
inline int openNullDevice() { return _open("NUL", _O_WRONLY); }
inline void closeDescriptor(int fd) { _close(fd); }
#else
inline int duplicate(int fd) { return dup(fd); }
inline int duplicateTo(int fd, int to) { return dup2(fd, to); }
inline int openNullDevice() { return ::open("/dev/null", O_WRONLY); }
inline void closeDescriptor(int fd) { ::close(fd); }
#endif

// Standard error goes to the null device for as long as this lives.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = duplicate(kStderr);
        const int null = openNullDevice();
        if (saved_ >= 0 && null >= 0)
            duplicateTo(null, kStderr);
        if (null >= 0)
            closeDescriptor(null);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            duplicateTo(saved_, kStderr);
            closeDescriptor(saved_);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    static constexpr int kStderr = 2;
    int saved_ = -1;
};

} // namespace platform::detail
