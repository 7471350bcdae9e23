// The demo program: reads the command line, finds the data, then plays the demo.
#include "shell/program.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "platform/system.h"
#include "shell/datapath.h"
#include "shell/demo.h"
#include "shell/options.h"

namespace {

// A bad command line: one line on standard error and status 2, before any window opens.
int usageFailure(const std::string &message)
{
    std::fprintf(stderr, "tarvinox: %s\n", message.c_str());
    std::fflush(stderr);
    os::showFatalError("Tarvinox cannot start: " + message + ".");
    return 2;
}

} // namespace

int runProgram(int argc, char **argv, const SequenceWatch &watch)
{
    CommandLine line;
    try {
        line = parseCommandLine(argc - 1, argv + 1);
    } catch (const UsageError &error) {
        return usageFailure(error.what());
    }
    // Both texts are answered before the data is looked for, so they work where no data is
    // installed.
    if (line.action == CommandAction::Help)
        return writeAnswer("tarvinox", usageText());
    if (line.action == CommandAction::Version)
        return writeAnswer("tarvinox", versionText());

    std::error_code error;
    // With an error_code the test returns false instead of throwing, so a path that cannot be
    // examined ends like a missing folder, with status 2.
    if (!line.dataFolder.empty() && !std::filesystem::is_directory(utf8Path(line.dataFolder), error))
        return usageFailure("--data: no folder '" + line.dataFolder + "'");
    // On failure this gives an empty path rather than an exception.
    std::filesystem::path working = std::filesystem::current_path(error);
    const DataSearch search = findDataFolder(line.dataFolder, working, os::programFolder(argc > 0 ? argv[0] : nullptr));

    DemoSettings settings;
    // A search that found nothing still names a folder, so found is not tested here: the first
    // image that fails to load ends runDemo() with status 1.
    settings.dataFolder = search.folder;
    settings.searchedFolders = search.searched;
    // Goes on to missingDataMessage(), whose wording differs for a given folder and a searched
    // one.
    settings.dataFolderGiven = !line.dataFolder.empty();
    settings.fullscreen = line.fullscreen;
    settings.scale = line.scale;
    settings.silent = line.silent;
    settings.watch = watch;
    return runDemo(settings);
}
