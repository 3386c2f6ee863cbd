// The command's files as a user meets them: what it reads must be a small regular file, what it
// writes arrives whole or the command says it failed, and its messages are safe to print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "run_game.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;

// Gives a test its own scratch folder and two ways to run the command: Run calls RunCli in this
// process, and Spawn starts the real binary where a true output descriptor matters.
class FileIo : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test name
        // keeps tests within one process apart.
        folder_ = fs::temp_directory_path() /
                  ("telvanor_file_io_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of a run that died are cleared first. An
        // old link here would make create_symlink fail in the link test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so the checks after a Run see that run's text alone.
        out_.str({});
        err_.str({});
        std::vector<std::string_view> views(args.begin(), args.end());
        return RunCli(views, out_, err_);
    }

    // The command binary with standard output to `outFile`; its error output is returned in
    // `err`.
    int Spawn(std::vector<std::string> args, const std::string& outFile, std::string& err) {
        // The binary's messages go through a file in the scratch folder, which is read once
        // RunGame has returned the status.
        const fs::path errFile = folder_ / "stderr.txt";
        const int status = test::RunGame(std::move(args), errFile, outFile);
        std::ifstream in(errFile);
        std::ostringstream text;
        text << in.rdbuf();
        err = text.str();
        return status;
    }

    fs::path folder_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(FileIo, AFileThatIsNotASmallRegularFileIsRefusedWithStatusTwo) {
    const fs::path big = folder_ / "big.sim";
    // 1 << 20 is 1,048,576 bytes, and one more makes 1,048,577, the smallest file over the 1 MiB
    // limit. The temporary stream closes at the end of the statement, so the file is complete
    // before a command opens it.
    std::ofstream(big) << std::string((1U << 20) + 1, '#');
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string dir = folder_.string();
    // The settings file, the script and the floors file are tried with files they must refuse.
    // /dev/zero never ends, so a reader that first read and then judged would not return: the kind
    // of file has to be settled before the reading.
    const std::vector<Case> cases = {
        {{"--config", dir}, dir + ": cannot be read (it is a folder, not a file)"},
        {{"--config", "/dev/zero"}, "/dev/zero: cannot be read (it is a device, not a file)"},
        {{"--config", big.string()}, "larger than 1 MiB"},
        {{"sim", "--script", dir},
         "telvanor sim: cannot read the script " + dir + " (it is a folder"},
        {{"sim", "--script", "/dev/zero"}, "(it is a device, not a file)"},
        {{"sim", "--script", big.string()}, "larger than 1 MiB"},
        {{"sim", "--floors", "/dev/zero"},
         "/dev/zero: cannot read the floors file (it is a device"},
        {{"levels", "check", dir}, dir + ": cannot read the floors file (it is a folder"},
        {{"levels", "solve", "1", "--floors", "/dev/zero"}, "cannot read the floors file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
        EXPECT_EQ(out_.str(), "");
    }
}

TEST_F(FileIo, ACraftedFloorsFileGivesAShortSafeMessage) {
    // 200,000 bad lines, each long and full of terminal escapes and NUL bytes.
    std::string text = "floor 1\n";
    // The escapes would set a terminal's title and turn its text red if they were printed raw. The
    // NUL is added as a string of length one because inside the literal it would end the text.
    const std::string line =
        std::string("\x1b]2;owned\x07\x1b[31m") + std::string(1, '\0') + std::string(20000, 'q');
    // Only the first line is long; the rest are 5 bytes each. That makes 8 + 20,017 + 199,999 * 5
    // = 1,020,020 bytes, just under 1 MiB, so the file passes the size limit and its lines reach
    // the parser. With the long line repeated it would be refused for its size and test nothing
    // here.
    for (int i = 0; i < 200'000; ++i) {
        text += i == 0 ? line + "\n" : "\x1b[2J\n";
    }
    const fs::path file = folder_ / "crafted.txt";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(Run({"levels", "check", file.string()}), 2);
    const std::string err = err_.str();
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_EQ(err.find('\0'), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 22) << "20 problems, the rest, the sum";
    EXPECT_NE(err.find(" more problems\n"), std::string::npos);
    std::istringstream lines(err);
    // The 20,000 letters of the bad line must not come back in a message, so a line of output is
    // held under 300 bytes, the file's path included.
    for (std::string one; std::getline(lines, one);) {
        EXPECT_LT(one.size(), 300U) << one.substr(0, 300);
    }
}

TEST_F(FileIo, OutputThatCannotBeWrittenFailsTheCommand) {
    struct Case {
        std::vector<std::string> args;
    };
    const fs::path dumps = folder_ / "dumps.sim";
    std::ofstream script(dumps);
    for (int i = 0; i < 40; ++i) {
        script << "frames 1\ndump\n";
    }
    // This stream is a named variable that lives to the end of the test, so without the close part
    // of the script could still sit in its buffer when the binary reads the file.
    script.close();
    const Case cases[] = {
        {{"sim", "--script", dumps.string()}},  // more than a buffer, before the end
        {{"--version"}},                        // written only at the flush
        {{"levels", "solve", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::string err;
        // /dev/full refuses writes as a full disk does. A string stream cannot fail that way,
        // which is why this test starts the binary instead of calling Run.
        EXPECT_EQ(Spawn(c.args, "/dev/full", err), 1);
        EXPECT_NE(err.find("telvanor: cannot write the output"), std::string::npos) << err;
    }
    std::string err;
    // The same command succeeds on /dev/null, so the failures above come from the output and not
    // from how the binary is started.
    EXPECT_EQ(Spawn({"--version"}, "/dev/null", err), 0) << err;
}

TEST_F(FileIo, OutReplacesTheFileWholeAndNotWhatALinkPointsAt) {
    const fs::path victim = folder_ / "victim.txt";
    std::ofstream(victim) << "keep me";
    const fs::path out = folder_ / "floors.txt";
    // The output name is a link to the victim. Writing through it would overwrite "keep me", so
    // the command has to put a new regular file in the link's place.
    fs::create_symlink(victim, out);
    const fs::path floors = folder_ / "two.txt";
    std::ofstream(floors) << "floor 1\nooo\nxxo\nooo\n\nfloor 4\n....\noooo\nooo.\n";
    ASSERT_EQ(Run({"levels", "ways", floors.string(), "--out", out.string()}), 0) << err_.str();
    EXPECT_FALSE(fs::is_symlink(out));
    // The victim holds 7 bytes, so a size above 100 shows that the ways were really written under
    // the output name.
    EXPECT_GT(fs::file_size(out), 100U);
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");

    // The folder "no" does not exist and the write fails. That is status 1, as for other output
    // that cannot be written, where an unreadable input is 2.
    EXPECT_EQ(Run({"levels", "ways", floors.string(), "--out", (folder_ / "no" / "x").string()}),
              1);
    EXPECT_NE(err_.str().find("telvanor levels: cannot write"), std::string::npos);
}

}  // namespace
}  // namespace telvanor
