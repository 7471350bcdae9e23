// The demo's command line and its data search: the parser as a table of cases, the search over
// real folders, and the real program's answers to good and bad command lines.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/datapath.h"
#include "shell/options.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the parser

struct ParseCase {
    // The words after the program's own name, since parseCommandLine is handed only these and
    // their count. The empty list is a case too: a count of 0 with nothing to point at.
    std::vector<const char *> args;
    bool ok;
    // From here to data, the fields are compared only when ok is true. The rows for bad lines fill
    // them with placeholders that nothing reads.
    CommandAction action;
    bool fullscreen;
    // 0 stands for no --scale on the line. It cannot be confused with a request, because --scale 0
    // is itself refused.
    int scale;
    bool silent;
    const char *data;
    // Must not be empty in a row for a bad line: searching a message for an empty text succeeds at
    // position 0, so such a row would accept whatever message came.
    const char *error; // a part of the message, for a bad line
};

TEST(CommandLine, ParsesEachCase)
{
    using A = CommandAction;
    // Besides single options, the rows fix how options combine. The first of --help and --version
    // decides the action, but a bad word after --help still makes the line an error. A repeated
    // --scale keeps the last value, so 2 then 4 gives 4. The word after --data is taken as its
    // value even when it starts with a dash. --fullscreen and --scale exclude each other.
    const std::vector<ParseCase> cases = {
        {{}, true, A::Play, false, 0, false, "", ""},
        {{"--help"}, true, A::Help, false, 0, false, "", ""},
        {{"-h"}, true, A::Help, false, 0, false, "", ""},
        {{"--version"}, true, A::Version, false, 0, false, "", ""},
        {{"--help", "--version"}, true, A::Help, false, 0, false, "", ""},
        {{"/?"}, true, A::Help, false, 0, false, "", ""},
        {{"--fullscreen"}, true, A::Play, true, 0, false, "", ""},
        {{"--silent"}, true, A::Play, false, 0, true, "", ""},
        {{"--scale", "3"}, true, A::Play, false, 3, false, "", ""},
        {{"--scale=1"}, true, A::Play, false, 1, false, "", ""},
        {{"--scale", "16"}, true, A::Play, false, 16, false, "", ""},
        {{"--scale", "2", "--scale", "4"}, true, A::Play, false, 4, false, "", ""},
        {{"--data", "/some/where"}, true, A::Play, false, 0, false, "/some/where", ""},
        {{"--data=rel/dir"}, true, A::Play, false, 0, false, "rel/dir", ""},
        {{"--data", "-odd-name"}, true, A::Play, false, 0, false, "-odd-name", ""},
        {{"--silent", "--data", "d", "--scale", "2"}, true, A::Play, false, 2, true, "d", ""},
        {{"--fullscreen", "--silent", "--data", "d"}, true, A::Play, true, 0, true, "d", ""},
        // Bad lines: each is one message.
        {{"--bogus"}, false, A::Play, false, 0, false, "", "unknown option '--bogus'"},
        {{"-x"}, false, A::Play, false, 0, false, "", "unknown option '-x'"},
        {{"-"}, false, A::Play, false, 0, false, "", "unknown option '-'"},
        {{"play"}, false, A::Play, false, 0, false, "", "unexpected argument 'play'"},
        {{"--help", "--bogus"}, false, A::Play, false, 0, false, "", "unknown option"},
        {{"--scale"}, false, A::Play, false, 0, false, "", "--scale needs a value"},
        {{"--scale", "0"}, false, A::Play, false, 0, false, "", "from 1 to 16, not '0'"},
        {{"--scale", "17"}, false, A::Play, false, 0, false, "", "not '17'"},
        {{"--scale", "-2"}, false, A::Play, false, 0, false, "", "not '-2'"},
        {{"--scale", "+2"}, false, A::Play, false, 0, false, "", "not '+2'"},
        {{"--scale", "2.5"}, false, A::Play, false, 0, false, "", "not '2.5'"},
        {{"--scale", " 2"}, false, A::Play, false, 0, false, "", "not ' 2'"},
        {{"--scale", "x"}, false, A::Play, false, 0, false, "", "not 'x'"},
        {{"--scale="}, false, A::Play, false, 0, false, "", "not ''"},
        {{"--scale", "99999999999999999999"}, false, A::Play, false, 0, false, "", "from 1 to 16"},
        {{"--data"}, false, A::Play, false, 0, false, "", "--data needs a value"},
        {{"--data="}, false, A::Play, false, 0, false, "", "--data needs a folder"},
        {{"--silent=yes"}, false, A::Play, false, 0, false, "", "--silent takes no value"},
        {{"--fullscreen=1"}, false, A::Play, false, 0, false, "", "--fullscreen takes no value"},
        {{"--fullscreen", "--scale", "2"}, false, A::Play, false, 0, false, "", "cannot be used with --fullscreen"},
    };
    for (const ParseCase &c : cases) {
        std::string shown;
        for (const char *a : c.args)
            shown += std::string(a) + " ";
        // Lives until the end of this turn of the loop, so a failure below is reported with the
        // arguments of its own row.
        SCOPED_TRACE("arguments: " + shown);
        if (!c.ok) {
            // Only UsageError counts as a refusal. An exception of another type leaves the test
            // body and fails the test, and the rows after it are not tried.
            try {
                parseCommandLine(int(c.args.size()), c.args.data());
                // Reached only when the parser returned normally for a line it had to refuse.
                ADD_FAILURE() << "accepted";
            } catch (const UsageError &error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(c.error), std::string::npos) << message;
                // The program promises one line on standard error for a bad command line, so the
                // message must not bring a line break of its own.
                EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            }
            // A refused line has no result to compare, so the checks below are for good lines
            // only.
            continue;
        }
        const CommandLine line = parseCommandLine(int(c.args.size()), c.args.data());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.fullscreen, c.fullscreen);
        EXPECT_EQ(line.scale, c.scale);
        EXPECT_EQ(line.silent, c.silent);
        EXPECT_EQ(line.dataFolder, c.data);
    }
}

// ---------------------------------------------------------------- the data search

class Scratch {
public:
    // Makes a fresh folder with a unique name, so tests running side by side do not meet. If that
    // fails the constructor throws, the destructor does not run, and there is nothing to remove.
    Scratch()
    {
        // A writable array and not a pointer to a literal, because mkdtemp puts the chosen name
        // over the six X characters in place.
        char pattern[] = "/tmp/tarvinox-search-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot create a temporary folder");
        root_ = pattern;
    }
    ~Scratch()
    {
        // The overload with an error code does not report a failed removal by throwing. An
        // exception leaving a destructor would end the whole test process.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // A folder under the root, made with its parents; with data, it holds a data1.dat.
    fs::path folder(const std::string &relative, bool withData = false) const
    {
        // The name must be relative: joining an absolute path with / drops the root, and the
        // folder would be made outside the scratch area and left behind.
        const fs::path path = root_ / relative;
        // A folder that already exists is no error, so a test can make one empty and call again
        // later with data to put the file in it.
        fs::create_directories(path);
        // One byte is enough, because these tests ask only whether the file is there and can be
        // opened, not whether it holds an image. The temporary stream closes at the end of the
        // statement, so the file is complete on return.
        if (withData)
            std::ofstream(path / "data1.dat") << "x";
        return path;
    }
    const fs::path &root() const { return root_; }

private:
    // Owned by this object and deleted with all its contents at the end. A copy would delete the
    // same folder a second time, so tests keep one object in place.
    fs::path root_;
};

// Starts with no data and adds it from the last place searched to the first. Each new folder must
// win over those already filled, which shows the order without removing anything.
TEST(DataSearch, TakesTheFirstFolderThatHoldsTheData)
{
    const Scratch s;
    const fs::path work = s.folder("work");
    const fs::path bin = s.folder("prefix/bin");
    const std::string here = (work / "data").string();
    const std::string beside = (bin / "data").string();
    const std::string installed = (s.root() / "prefix/share/tarvinox/data").string();
    // Nothing has been made under prefix/share yet, so the answer has to come from the path alone
    // and not from what is on the disk.
    EXPECT_EQ(installedDataFolder(bin).string(), installed);

    // Nothing anywhere: every folder is searched, the working folder's is the one named.
    DataSearch found = findDataFolder("", work, bin);
    EXPECT_FALSE(found.found);
    // The folder is filled in even when the search fails, so that an error can still name one
    // place.
    EXPECT_EQ(found.folder, here);
    EXPECT_EQ(found.searched, (std::vector<std::string>{here, beside, installed}));

    // Installed only.
    s.folder("prefix/share/tarvinox/data", true);
    found = findDataFolder("", work, bin);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.folder, installed);
    EXPECT_EQ(found.searched, (std::vector<std::string>{here, beside, installed}));

    // Beside the program comes before the installed folder.
    s.folder("prefix/bin/data", true);
    found = findDataFolder("", work, bin);
    EXPECT_EQ(found.folder, beside);
    // The list ends at the folder that was taken. The installed folder holds data as well, but it
    // is not looked at any more and so is not listed.
    EXPECT_EQ(found.searched, (std::vector<std::string>{here, beside}));

    // A data/ folder in the working folder without data1.dat is not the data.
    s.folder("work/data");
    EXPECT_EQ(findDataFolder("", work, bin).folder, beside);

    // The working folder comes first.
    s.folder("work/data", true);
    found = findDataFolder("", work, bin);
    EXPECT_EQ(found.folder, here);
    EXPECT_EQ(found.searched, (std::vector<std::string>{here}));
}

// The last part of the program's folder gives way to share, or to share/games when that part is
// exactly games. The rows with /opt/games/bin and /opt/mygames show that neither a games higher up
// nor a name that merely ends in games counts.
TEST(DataSearch, TheInstalledFolderFollowsTheProgramsFolder)
{
    struct Case {
        const char *program;
        const char *data;
    };
    for (const Case &c :
         {Case{"/usr/local/bin", "/usr/local/share/tarvinox/data"},
          Case{"/home/a/.local/bin", "/home/a/.local/share/tarvinox/data"},
          Case{"/usr/games", "/usr/share/games/tarvinox/data"},
          Case{"/opt/x/games", "/opt/x/share/games/tarvinox/data"},
          Case{"/opt/games/bin", "/opt/games/share/tarvinox/data"}, Case{"/opt/mygames", "/opt/share/tarvinox/data"}}) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(installedDataFolder(c.program).string(), c.data);
    }

    // A program in games/ finds the data Debian's layout puts beside it, after its own data/.
    const Scratch s;
    const fs::path work = s.folder("work");
    const fs::path games = s.folder("usr/games");
    const std::string installed = (s.root() / "usr/share/games/tarvinox/data").string();
    // The only data1.dat in this tree, so a search that took the plain share folder for a program
    // in games/ would find nothing.
    s.folder("usr/share/games/tarvinox/data", true);
    const DataSearch found = findDataFolder("", work, games);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.folder, installed);
    EXPECT_EQ(found.searched,
              (std::vector<std::string>{(work / "data").string(), (games / "data").string(), installed}));
}

TEST(DataSearch, AGivenFolderIsTakenWithoutASearch)
{
    const Scratch s;
    const fs::path work = s.folder("work", false);
    // Real data where an ordinary search would look first. If the given folder failed over to a
    // search, this would be found and the checks below would fail.
    s.folder("work/data", true);
    const std::string empty = s.folder("empty").string();

    const DataSearch found = findDataFolder(empty, work, s.folder("bin"));
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.folder, empty);
    EXPECT_EQ(found.searched, std::vector<std::string>{empty});
}

// The given folder is tried first and its data/ second. The result names the one that holds
// data1.dat, so giving build yields build/data, while both yields itself although its data/ would
// do too.
TEST(DataSearch, AGivenFolderMayBeTheDataOrTheFolderThatHoldsIt)
{
    const Scratch s;
    const fs::path work = s.folder("work");
    const fs::path bin = s.folder("bin");
    const std::string build = s.folder("build").string();
    const std::string data = s.folder("build/data", true).string();
    const std::string both = s.folder("both", true).string();
    s.folder("both/data", true);
    // Neither hollow nor hollow/data holds data1.dat. The answer then falls back to the folder as
    // the user gave it, not to the data/ inside it.
    const std::string hollow = s.folder("hollow").string();
    s.folder("hollow/data");
    struct Case {
        std::string given, folder;
        bool found;
    };
    for (const Case &c :
         {Case{data, data, true}, Case{build, data, true}, Case{both, both, true}, Case{hollow, hollow, false}}) {
        SCOPED_TRACE(c.given);
        const DataSearch search = findDataFolder(c.given, work, bin);
        EXPECT_EQ(search.folder, c.folder);
        EXPECT_EQ(search.found, c.found);
        // The list has one entry, the folder in the result. For build it is build/data, and the
        // attempt on build itself is not listed.
        EXPECT_EQ(search.searched, std::vector<std::string>{c.folder});
    }
}

TEST(DataSearch, RunningFromTheBuildFolderLooksThereOnce)
{
    const Scratch s;
    const fs::path build = s.folder("build");
    // With the working folder and the program's folder the same, data/ in one and data/ beside the
    // other are one path. It must appear once, or the error would name the same folder twice.
    const DataSearch found = findDataFolder("", build, build);
    const std::string data = (build / "data").string();
    // Stops the test here if the list is too short, since the checks below index its second entry.
    ASSERT_GE(found.searched.size(), 2u);
    EXPECT_EQ(found.searched[0], data);
    EXPECT_NE(found.searched[1], data);

    // An unknown program folder leaves the working folder alone.
    EXPECT_EQ(findDataFolder("", build, fs::path()).searched, std::vector<std::string>{data});
}

TEST(DataSearch, TheProgramFolderIsTheExecutables)
{
    // The argument names a place that has nothing to do with this test program, so the right
    // answer can only come from asking the system which executable is running.
    const fs::path folder = os::programFolder("/nowhere/at/all");
    EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path());
}

TEST(DataSearch, WhatIsNamedData1ButCannotBeReadIsTheOneTold)
{
    // A folder named data1.dat beside the program (a broken unzip): the error names it and why,
    // not the working folder's data/ where nothing was.
    const Scratch s;
    const fs::path work = s.folder("work");
    const fs::path bin = s.folder("bin");
    // The last part of this path is data1.dat, so the helper makes a folder by that name where the
    // file should be.
    s.folder("bin/data/data1.dat");
    const std::string found = (bin / "data").string();
    const DataSearch search = findDataFolder("", work, bin);
    EXPECT_FALSE(search.found);
    // Found is false, yet the folder is not the first one searched: a place where something is
    // named data1.dat goes ahead of places with nothing. Opening the file there then gives the
    // user the real reason.
    EXPECT_EQ(search.folder, found);
    EXPECT_EQ(platform::openDataFile(utf8Path(dataFilePath(search.folder, 1))).trouble, "a folder, not a file");
    EXPECT_EQ(dataFilePath(search.folder, 1), found + "/data1.dat");

    // Nothing named data1.dat anywhere: the first folder searched.
    const Scratch empty;
    // The contrast to the case above: bin exists but has nothing by that name, so the answer goes
    // back to the first folder.
    const fs::path nowhere = empty.folder("work");
    EXPECT_EQ(findDataFolder("", nowhere, empty.folder("bin")).folder, (nowhere / "data").string());
}

TEST(DataSearch, TheMessageBoxSaysItInPlainWords)
{
    const std::vector<std::string> searched{"/w/data", "/p/data"};
    // No data folder anywhere: said so, with every folder looked at, first to last.
    EXPECT_EQ(missingDataMessage("/w/data/data1.dat", "no such file", searched, false, "tarvinox.exe"),
              "The data folder was not found beside tarvinox.exe.\n\nTarvinox looked for data1.dat in these "
              "folders, first to last:\n/w/data\n/p/data\n\nKeep the data folder beside tarvinox.exe, as it comes in "
              "the zip file.");
    // The flag is now true, for a folder given with --data. The message names that folder alone,
    // without the file or a list, because no other place was searched.
    EXPECT_EQ(missingDataMessage("/nowhere/data1.dat", "no such file", {"/nowhere"}, true, "tarvinox.exe"),
              "The data folder /nowhere given with --data was not found.");
    // The folder is there but a file in it is not what it should be.
    const Scratch s;
    const std::string data = s.folder("data", true).string();
    // The same flag and the same reason as in the first message, but here the folder exists and
    // only data7.dat is missing. Telling the user that the data folder was not found would be
    // wrong, so the file and the reason are named.
    EXPECT_EQ(missingDataMessage(data + "/data7.dat", "no such file", {data}, false, "tarvinox.exe"),
              "Tarvinox could not read its data file " + data + "/data7.dat (no such file).");
}

TEST(DataSearch, FolderNamesInAnyScriptAreFoundAndNamedWhole)
{
    // The names are UTF-8 text throughout: the search, the data file's name, the error.
    for (const char *name : {"Démos", "東京", "Ελληνικά και 東京"}) {
        SCOPED_TRACE(name);
        const Scratch s;
        const fs::path work = s.folder("work");
        // Goes through utf8Path and not straight from the char text to a path, so that the bytes
        // are read as UTF-8 whatever the platform takes narrow text to be.
        const fs::path program = s.root() / utf8Path(name);
        fs::create_directories(program / "data");
        std::ofstream(program / "data" / "data1.dat") << "x";
        const DataSearch search = findDataFolder("", work, program);
        EXPECT_TRUE(search.found);
        // The expected name is put together from UTF-8 pieces, so a conversion that lost or
        // changed a letter on the way through the search would show here.
        EXPECT_EQ(search.folder, utf8Text(s.root()) + "/" + name + "/data");
        // Gives the program's folder as --data would. It does not hold data1.dat itself but its
        // data/ does, so the result must be the same text as the search gave.
        EXPECT_EQ(findDataFolder(utf8Text(program), work, fs::path()).folder, search.folder);
        EXPECT_TRUE(fs::is_regular_file(utf8Path(dataFilePath(search.folder, 1))));
        // data2.dat was not made, so opening it must fail because it is missing and not because
        // the name could not be turned into a path.
        EXPECT_EQ(platform::openDataFile(utf8Path(dataFilePath(search.folder, 2))).trouble, "no such file");
    }
}

TEST(DataSearch, TheMissingFileLineNamesTheFileAndEveryFolder)
{
    // Fixes the wording in full. The last test in this file builds its expected text with
    // missingDataLine, so a change of wording shows up here and not there.
    EXPECT_EQ(missingDataLine("/w/data/data5.dat", {"/w/data", "/p/bin/data", "/p/share/tarvinox/data"}),
              "tarvinox: cannot read /w/data/data5.dat; data folders searched: /w/data, /p/bin/data, "
              "/p/share/tarvinox/data (see tarvinox --help)");
}

// ---------------------------------------------------------------- the real program

struct Outcome {
    // Stays -1 unless the program exits by itself. An end by a signal therefore cannot be taken
    // for one of the exit statuses the tests expect.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with no display at all, so any attempt at a window fails loudly.
Outcome runProgram(const std::string &arguments, const std::string &folder = "")
{
    // One name per process: ctest runs each test in a process of its own, side by side.
    const std::string base = testing::TempDir() + "tarvinox-commandline-" + std::to_string(getpid());
    // The variables are unset because a developer's desktop would otherwise lend its display to
    // the program, and a run that wrongly opened a window would go unnoticed.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ";
    if (!folder.empty())
        command = "cd '" + folder + "' && " + command;
    // The paths are in single quotes, but the arguments are not: the shell splits --scale 0 into
    // two words. An argument with a space or a special character has to bring its own quotes.
    command += "'" TARVINOX_PROGRAM "' " + arguments + " >'" + base + ".out' 2>'" + base + ".err'";
    const int raw = std::system(command.c_str());
    Outcome o;
    // std::system returns a wait status, not the exit status: on Linux an exit with 2 comes back
    // as 512. It has to be taken apart with the macros, and the exit status is valid only after a
    // normal exit.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // A file that cannot be opened reads as an empty text.
    auto slurp = [](const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    o.out = slurp(base + ".out");
    o.err = slurp(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return o;
}

TEST(Program, ABadLineIsOneLineAndStatusTwoBeforeAnyWindow)
{
    const Scratch s;
    // Never created, so this argument parses well and is refused only when the data is looked for.
    // It must end like the lines that do not parse.
    const std::string missing = (s.root() / "no-such-folder").string();
    for (const std::string &arguments :
         {std::string("--bogus"), std::string("--scale 0"), std::string("--scale"), std::string("extra"),
          std::string("--fullscreen --scale 2"), std::string("--data ") + missing}) {
        SCOPED_TRACE(arguments);
        const Outcome o = runProgram(arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        // Has to come before the next check. For an empty text find gives npos, and size() - 1
        // wraps round to the same value, so the check for one line would pass with no line at all.
        ASSERT_FALSE(o.err.empty());
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err; // exactly one line
        // With a start of 0, rfind can match only at the very beginning, which makes it a test for
        // a prefix.
        EXPECT_EQ(o.err.rfind("tarvinox: ", 0), 0u) << o.err;
        EXPECT_EQ(o.err.find("could not open display"), std::string::npos) << o.err;
    }
}

TEST(Program, HelpAndVersionPrintAndExitWithZero)
{
    const Outcome help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char *part : {"Usage: tarvinox", "--fullscreen", "--scale N", "--data DIR", "--silent", "--version",
                             "any key", "data/ in the working folder", "beside the program", "installed"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // Every line fits a terminal of 80 columns.
    std::size_t start = 0;
    // Measures from the start of a line up to its line break, without counting the break. Text
    // after the last break would not be measured.
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);

    const Outcome version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    // The version's line, then the copyright and the licence as GNU programs give them.
    EXPECT_EQ(version.out.rfind("tarvinox ", 0), 0u) << version.out;
    const std::size_t firstLine = version.out.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << version.out;
    // Compares everything after the first line, so nothing may follow the licence. The first line
    // itself is checked only for its beginning, and a new version number does not break the test.
    EXPECT_EQ(version.out.substr(firstLine + 1), "Copyright (c) 2026 The Tarvinox developers\n"
                                                 "License MIT: the MIT License <https://opensource.org/license/mit>\n");
}

TEST(Program, AnAnswerThatCannotBeWrittenIsAFailure)
{
    // A full disk: the text is lost, and the exit status and one line on standard error say so.
    const std::string errPath = testing::TempDir() + "tarvinox-full-" + std::to_string(getpid()) + ".err";
    for (const char *arguments : {"--help", "--version"}) {
        SCOPED_TRACE(arguments);
        // Every write to /dev/full fails with ENOSPC. Output that is not going to a terminal is
        // usually buffered, so a short text may fail only when it is flushed: the program has to
        // look at the result of the flush too.
        const int raw = std::system(
            ("'" TARVINOX_PROGRAM "' " + std::string(arguments) + " >/dev/full 2>'" + errPath + "'").c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        std::ifstream in(errPath);
        // The extra parentheses round the first iterator keep this from being read as the
        // declaration of a function.
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(err, "tarvinox: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
    std::remove(errPath.c_str());
}

TEST(Program, AMissingImageIsFollowedByTheFileAndTheFoldersSearched)
{
    // A data folder, given with --data, that holds a whole image 1 and nothing else: the load
    // stops at data2.dat. SDL's dummy video driver stands in for a display.
    const Scratch s;
    const fs::path data = s.folder("given");
    {
        // The inner block closes the stream before the program starts. Without it the last part of
        // the image could still be in the buffer, and the load would stop at data1.dat.
        std::ofstream image(data / "data1.dat", std::ios::binary);
        // 18 + 230400 = 230418 zero bytes, which is enough for the first load to succeed.
        image << std::string(18 + 320 * 240 * 3, '\0');
    }
    // Runs in the scratch root, so err.txt lands there and is removed with it. SDL_VIDEODRIVER is
    // set here, unlike in runProgram, because this run has to get past opening its window to reach
    // the images.
    const std::string command = "cd '" + s.root().string() +
                                "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" TARVINOX_PROGRAM
                                "' --silent --data '" +
                                data.string() + "' 2>err.txt >/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // 1 and not 2: the command line was good and the data folder was accepted, and the failure
    // came later, while loading.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::ifstream in(s.root() / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly two lines: what failed, then the file with the folders searched. The list holds just
    // the given folder, since --data does no search.
    EXPECT_EQ(err, "tarvinox: could not load image\n" + missingDataLine(data.string() + "/data2.dat", {data.string()}) +
                       "\n");
}

} // namespace
