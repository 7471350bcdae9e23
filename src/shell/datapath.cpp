// Finding the data folder: the candidates in order, the first that holds the first data file
// (data1.dat) wins.
#include "shell/datapath.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/data_files.h"
#include "common/utf8_path.h"
#include "platform/system.h"

#ifndef TARVINOX_INSTALLED_DATA
#error "TARVINOX_INSTALLED_DATA is set by the build"
#endif

namespace fs = std::filesystem;

namespace {

bool holdsData(const fs::path &folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / dataFileName(1), error);
}

// Something named data1.dat is there, though perhaps not a file that can be read.
bool namesData(const fs::path &folder)
{
    std::error_code error;
    return fs::exists(folder / dataFileName(1), error);
}

} // namespace

// Works on the path's text alone and never touches the disk: /usr/games gives
// /usr/share/games/tarvinox/data, whether or not that exists.
fs::path installedDataFolder(const fs::path &programFolder)
{
    // Debian's layout for games: the program in <prefix>/games, its data in
    // <prefix>/share/games/tarvinox.
    if (programFolder.filename() == "games")
        return (programFolder / "../share/games/tarvinox/data").lexically_normal();
    // An absolute installed folder stays as it is; a relative one is taken from the program's.
    return (programFolder / fs::path(TARVINOX_INSTALLED_DATA)).lexically_normal();
}

fs::path givenDataFolder(const fs::path &given)
{
    // When neither folder holds the data, the given one comes back unchanged, so the caller
    // reports the path the user typed.
    if (!holdsData(given) && holdsData(given / "data"))
        return given / "data";
    return given;
}

DataSearch findDataFolder(const std::string &given, const fs::path &workingFolder, const fs::path &programFolder)
{
    DataSearch search;
    if (!given.empty()) {
        const fs::path folder = givenDataFolder(utf8Path(given).make_preferred());
        search.folder = utf8Text(folder);
        search.searched = {search.folder};
        search.found = holdsData(folder);
        return search;
    }

    std::vector<fs::path> candidates{(workingFolder / "data").lexically_normal()};
    if (!programFolder.empty()) {
        candidates.push_back((programFolder / "data").lexically_normal());
        if (os::hasInstalledDataFolder())
            candidates.push_back(installedDataFolder(programFolder));
    }
    for (fs::path &candidate : candidates) {
        const std::string name = utf8Text(candidate.make_preferred());
        if (std::find(search.searched.begin(), search.searched.end(), name) != search.searched.end())
            continue;
        search.searched.push_back(name);
        if (holdsData(candidate)) {
            search.folder = name;
            search.found = true;
            return search;
        }
    }
    // None holds the data: the first where something named data1.dat was found is the one to
    // tell about (a folder of that name, a file that cannot be read), else the first searched.
    search.folder = search.searched.front();
    for (const std::string &name : search.searched)
        if (namesData(utf8Path(name))) {
            search.folder = name;
            break;
        }
    return search;
}

std::string dataFilePath(const std::string &folder, int n) { return utf8Text(utf8Path(folder) / dataFileName(n)); }

std::string missingDataLine(const std::string &file, const std::vector<std::string> &searched)
{
    std::string line = "tarvinox: cannot read " + file + "; data folders searched: ";
    for (std::size_t i = 0; i < searched.size(); ++i)
        line += (i ? ", " : "") + searched[i];
    return line + " (see tarvinox --help)";
}

std::string missingDataMessage(const std::string &file, const std::string &why,
                               const std::vector<std::string> &searched, bool given, const std::string &program)
{
    std::error_code error;
    const fs::path folder = utf8Path(file).parent_path();
    const bool noFolder = why == "no such file" && !fs::is_directory(folder, error);
    if (noFolder && !given) {
        std::string text = "The data folder was not found beside " + program + ".\n\nTarvinox looked for " +
                           utf8Text(utf8Path(file).filename()) + " in " +
                           (searched.size() > 1 ? "these folders, first to last:\n" : "this folder:\n");
        for (const std::string &name : searched)
            text += name + "\n";
        return text + "\nKeep the data folder beside " + program + ", as it comes in the zip file.";
    }
    if (noFolder)
        return "The data folder " + utf8Text(folder) + " given with --data was not found.";
    return "Tarvinox could not read its data file " + file + " (" + why + ").";
}
