// Data files opened without ever waiting on something that is not a file.
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

// What a file that is not a regular one is, for messages.
std::string kindOf(unsigned mode)
{
#if defined(_WIN32)
    if ((mode & _S_IFMT) == _S_IFDIR)
        return "a folder, not a file";
    return "not a regular file";
#else
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file";
    if (S_ISSOCK(mode))
        return "a socket, not a file";
    return "not a regular file";
#endif
}

std::string systemTrouble(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return "no such file";
    return std::strerror(error);
}

} // namespace

#if defined(_WIN32)

DataFile openDataFile(const std::filesystem::path &path)
{
    DataFile result;
    // The wide name: any path Windows can name, whatever the code page.
    std::FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        const int error = errno;
        std::error_code ignored;
        result.trouble = std::filesystem::is_directory(path, ignored) ? "a folder, not a file" : systemTrouble(error);
        return result;
    }
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        result.trouble = kindOf(unsigned(info.st_mode));
        return result;
    }
    result.file.reset(file);
    return result;
}

void openStandardDescriptors() {}

#else

DataFile openDataFile(const std::filesystem::path &path)
{
    DataFile result;
    // Looked at first, so that a device is never even opened; looked at again once open, as
    // the name may have changed hands in between. Opened without blocking: a named pipe then
    // opens at once, and is refused as what it is.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.trouble = systemTrouble(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.trouble = kindOf(unsigned(info.st_mode));
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.trouble = systemTrouble(errno);
        return result;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.trouble = kindOf(unsigned(info.st_mode));
        ::close(fd);
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        result.trouble = systemTrouble(errno);
        ::close(fd);
        return result;
    }
    result.file.reset(file);
    return result;
}

void openStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the closed one: every lower one is open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

#endif

} // namespace platform
