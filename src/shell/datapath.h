// Where the demo's data files are: the folder given on the command line, else data/ in the
// working folder, else data/ beside the program, else the installed data folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct DataSearch {
    std::string folder;                // the folder to read the data files from
    std::vector<std::string> searched; // the folders looked at, in order
    bool found = false;                // false: no folder held data1.dat; folder is the first searched
};

// A folder given for the data: the folder itself, or its data/ folder when that, and not the
// folder itself, holds data1.dat (the folder that holds data/, such as a build folder).
std::filesystem::path givenDataFolder(const std::filesystem::path &given);

// A folder holds the data when data1.dat is a file in it. A given folder is taken as
// givenDataFolder() reads it, without a search. When no candidate holds the data, the folder is
// the first where something named data1.dat is (a folder, a file that cannot be read), else the
// first searched, so that the error names what was found. Folders are written with the
// system's separator. Otherwise the candidates are workingFolder/data, programFolder/data and the
// installed folder relative to programFolder (the last two only when programFolder is known,
// i.e. not empty, the last only on systems that install it apart); a candidate that repeats an
// earlier one is looked at once.
DataSearch findDataFolder(const std::string &given, const std::filesystem::path &workingFolder,
                          const std::filesystem::path &programFolder);

// The installed data folder of a program that lives in programFolder
// (<prefix>/bin -> <prefix>/share/tarvinox/data; Debian's games layout,
// <prefix>/games -> <prefix>/share/games/tarvinox/data).
std::filesystem::path installedDataFolder(const std::filesystem::path &programFolder);

// Data file n (1 to kDataFileCount) in a folder, joined with the system's separator.
std::string dataFilePath(const std::string &folder, int n);

// The line that follows "could not load image" for a file missing from every folder searched:
// the file and the folders.
std::string missingDataLine(const std::string &file, const std::vector<std::string> &searched);

// The same in plain words, for a message box: that the data folder was not found beside the
// program (named `program`), with every folder searched; that the folder given with --data
// (`given`) was not found; or which file could not be read and why.
std::string missingDataMessage(const std::string &file, const std::string &why,
                               const std::vector<std::string> &searched, bool given, const std::string &program);
