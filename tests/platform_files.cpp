// Data files open only as regular files, at once whatever else the name is; closed standard
// descriptors are opened on the null device before anything else takes their numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/tarvinox-files-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

TEST(DataFiles, OnlyARegularFileOpensAndNothingElseWaits)
{
    Folder folder;
    const fs::path plain = folder.path / "plain.dat", pipe = folder.path / "pipe.dat",
                   socketFile = folder.path / "socket.dat", device = folder.path / "device.dat";
    {
        std::ofstream(plain) << "sixteen bytes...";
    }
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // no writer: a blocking open would wait for ever
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketFile.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    fs::create_symlink("/dev/zero", device);
    fs::create_symlink("plain.dat", folder.path / "link.dat");
    fs::create_directory(folder.path / "folder.dat");

    struct Case {
        const char *name;
        const char *trouble; // null: opens
    };
    const Case cases[] = {
        {"plain.dat", nullptr},
        {"link.dat", nullptr}, // a link to a regular file is that file
        {"missing.dat", "no such file"},
        {"plain.dat/inside.dat", "no such file"},
        {"folder.dat", "a folder, not a file"},
        {"pipe.dat", "a named pipe, not a file"},
        {"socket.dat", "a socket, not a file"},
        {"device.dat", "a device, not a file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::DataFile opened = platform::openDataFile(folder.path / c.name);
        if (c.trouble) {
            EXPECT_EQ(opened.file, nullptr);
            EXPECT_EQ(opened.trouble, c.trouble);
            continue;
        }
        ASSERT_NE(opened.file, nullptr) << opened.trouble;
        // Read as usual: the descriptor blocks again, and closes when the program runs another.
        const int flags = ::fcntl(fileno(opened.file.get()), F_GETFL);
        EXPECT_EQ(flags & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fileno(opened.file.get()), F_GETFD) & FD_CLOEXEC, 0);
        char bytes[32] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.file.get()), 16u);
        EXPECT_STREQ(bytes, "sixteen bytes...");
    }
    ::close(listener);
}

// Run in a child whose descriptors are closed as the case says: each comes back open on the
// null device, the open one is left as it is, and the next file opened gets a number above 2.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDevice)
{
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    for (int closed : {0b111, 0b100, 0b101, 0b010}) {
        SCOPED_TRACE("closed mask " + std::to_string(closed));
        const pid_t child = ::fork();
        if (child == 0) {
            const int kept = ::open("/dev/zero", O_RDONLY); // a mark for the descriptors left open
            for (int fd = 0; fd <= 2; ++fd)
                if (closed & (1 << fd))
                    ::close(fd);
                else
                    ::dup2(kept, fd);
            ::close(kept);
            platform::openStandardDescriptors();
            int failures = 0;
            for (int fd = 0; fd <= 2; ++fd) {
                struct stat info {};
                if (::fstat(fd, &info) != 0) {
                    failures |= 1;
                    continue;
                }
                const bool onNull = S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev;
                const bool onZero = S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 5);
                if ((closed & (1 << fd)) ? !onNull : !onZero)
                    failures |= 2;
            }
            const int next = ::open("/dev/null", O_RDONLY);
            if (next <= 2)
                failures |= 4;
            ::_exit(failures);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: a descriptor stayed closed; 2: on the wrong file; 4: the next file took 0-2";
    }
}

} // namespace
