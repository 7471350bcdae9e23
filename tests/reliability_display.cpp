// The real program where there is no display at all: no DISPLAY, no Wayland, no video driver
// named. It must say so and exit with 1, never play on unseen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_fixture.h"

extern char **environ;

namespace {

struct Exit {
    bool exited = false;
    int status = -1;
    std::string stderrText;
};

// Runs the program in the working directory with the environment minus `unset`, killing it
// when it is still running after `limit`.
Exit runWithout(const std::vector<std::string> &unset, std::chrono::seconds limit)
{
    std::vector<std::string> kept;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string &name : unset)
            drop = drop || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!drop)
            kept.push_back(entry);
    }
    std::vector<char *> env;
    for (std::string &entry : kept)
        env.push_back(entry.data());
    env.push_back(nullptr);

    const std::string errPath = "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        char *argv[] = {const_cast<char *>(TARVINOX_PROGRAM), nullptr};
        ::execve(TARVINOX_PROGRAM, argv, env.data());
        ::_exit(127);
    }
    Exit result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    result.stderrText = text.str();
    return result;
}

TEST(NoDisplay, TheProgramReportsItAndExitsWithOne)
{
    DataFolder folder; // valid data: only the display is missing
    const Exit run = runWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << "still running after a minute: it played on without a display";
    EXPECT_EQ(run.status, 1);
    // One line, in the program's name, saying what to set; nothing from the libraries' probing.
    EXPECT_EQ(run.stderrText,
              "tarvinox: could not open display: neither DISPLAY nor WAYLAND_DISPLAY is set (run it on a "
              "desktop, or set DISPLAY to an X server or WAYLAND_DISPLAY to a Wayland compositor)\n");
}

} // namespace
