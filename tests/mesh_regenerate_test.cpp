// Rerunning the mesh generator reproduces the committed tables byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the mesh generator into an empty temporary directory named after the process id, then
// compares the file names with the committed directory and, through readAll, the contents of each
// file.
static std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MeshRegenerate, GeneratorReproducesCommittedTables)
{
    const fs::path out = fs::temp_directory_path() / ("tarvinox-meshgen-" + std::to_string(::getpid()));
    // Leftovers from an earlier run with the same process id would otherwise count as generated
    // files.
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string command = std::string("\"") + TARVINOX_MESHGEN + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::set<std::string> generated, committed;
    for (const auto &entry : fs::directory_iterator(out))
        generated.insert(entry.path().filename().string());
    for (const auto &entry : fs::directory_iterator(TARVINOX_MESH_SOURCES))
        committed.insert(entry.path().filename().string());
    EXPECT_EQ(generated, committed);
    EXPECT_EQ(generated.size(), 26u); // 22 meshes, catalogue header, private header, reset, CMake list
    // EXPECT_TRUE on the comparison prints only the file's name on a mismatch; EXPECT_EQ would
    // dump both files.
    for (const std::string &name : generated)
        EXPECT_TRUE(readAll(out / name) == readAll(fs::path(TARVINOX_MESH_SOURCES) / name)) << name << " differs";
    fs::remove_all(out);
}
