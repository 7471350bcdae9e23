// Finding the data folder: the candidates in order, the first that holds the first data file
// (data1.dat) wins.
#include "shell/datapath.h"

#include <algorithm>
#include <system_error>

#include "common/data_files.h"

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

} // namespace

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
    if (!holdsData(given) && holdsData(given / "data"))
        return given / "data";
    return given;
}

DataSearch findDataFolder(const std::string &given, const fs::path &workingFolder, const fs::path &programFolder)
{
    DataSearch search;
    if (!given.empty()) {
        search.folder = givenDataFolder(given).string();
        search.searched = {search.folder};
        search.found = holdsData(search.folder);
        return search;
    }

    std::vector<fs::path> candidates{(workingFolder / "data").lexically_normal()};
    if (!programFolder.empty()) {
        candidates.push_back((programFolder / "data").lexically_normal());
        candidates.push_back(installedDataFolder(programFolder));
    }
    for (const fs::path &candidate : candidates) {
        const std::string name = candidate.string();
        if (std::find(search.searched.begin(), search.searched.end(), name) != search.searched.end())
            continue;
        search.searched.push_back(name);
        if (holdsData(candidate)) {
            search.folder = name;
            search.found = true;
            return search;
        }
    }
    search.folder = search.searched.front();
    return search;
}

std::string missingDataLine(const std::string &file, const std::vector<std::string> &searched)
{
    std::string line = "tarvinox: cannot read " + file + "; data folders searched: ";
    for (std::size_t i = 0; i < searched.size(); ++i)
        line += (i ? ", " : "") + searched[i];
    return line + " (see tarvinox --help)";
}
