// Opening the demo's data files, and the standard descriptors every program expects.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// A data file opened for reading, or why it was not.
struct DataFile {
    std::unique_ptr<std::FILE, FileCloser> file; // null when the file was refused
    std::string trouble; // when refused, in a few words: "no such file", "a folder, not a file", ...
};

// Opens a data file for reading, as bytes. Only a regular file is opened: a folder, a named
// pipe, a device or a socket is refused with its kind, and nothing here ever waits on one (a
// named pipe without a writer, a device that blocks).
DataFile openDataFile(const std::filesystem::path &path);

// Makes sure standard input, output and error are open, on the null device where they are
// closed, so that no file the program opens later takes one of their numbers (and receives
// what is written to standard error). Call first thing in main(); nothing to do on Windows.
void openStandardDescriptors();

} // namespace platform
