// A temporary working folder whose data/ links to the build's generated data files, for the
// reliability runs with the real data.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class RealDataFolder {
public:
    // Links data/data1.dat .. data28.dat and, when withModule is true, data/data29.dat; then
    // makes the folder the working directory.
    explicit RealDataFolder(bool withModule = true)
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/tarvinox-real-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
        fs::create_directory(path_ / "data");
        for (int n = 1; n <= (withModule ? 29 : 28); ++n) {
            const std::string name = "data" + std::to_string(n) + ".dat";
            fs::create_symlink(fs::path(TARVINOX_DATA_DIR) / name, path_ / "data" / name);
        }
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    // Returns to the previous working directory and removes the folder (the links, not the files).
    ~RealDataFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    RealDataFolder(const RealDataFolder &) = delete;
    RealDataFolder &operator=(const RealDataFolder &) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
