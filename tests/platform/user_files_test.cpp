/*
 * Checks reading a file under a size limit, replacing one whole, and two ways of printing text:
 * EchoText for a single string and WriteProblems for a list. The file tests share a fixture that
 * gives each its own temporary folder, made before the test and removed after it, with helpers
 * that set up and inspect files independently of the functions under test. The other tests are
 * tables of inputs with the output expected.
 */
#include "platform/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace telvanor {
namespace {

namespace fs = std::filesystem;

class UserFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart; anything left by an earlier run
        // under the same name is cleared first.
        folder_ = fs::temp_directory_path() /
                  ("telvanor_user_files_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return folder_ / name;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(UserFiles, ReadsOnlyRegularFilesUpToTheLimit) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::string problem;  // "" when it is read
    };
    // The limit is inclusive: 64 bytes are read and 65 are refused. /dev/zero would never reach an
    // end, so it has to be turned away by its kind.
    const Case cases[] = {
        {Write("small.txt", "floor 1\n"), ""},
        {Write("at_the_limit.txt", std::string(64, 'x')), ""},
        {Write("too_large.txt", std::string(65, 'x')), "larger than 64 bytes"},
        {folder_, "it is a folder, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {fifo, "it is a pipe, not a file"},  // and opening it does not wait for a writer
        {folder_ / "none.txt", "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const UserFile file = ReadUserFile(c.path, 64);
        EXPECT_EQ(file.text.has_value(), c.problem.empty());
        // Every text contains "", so for files that were read this line passes whatever problem
        // holds; the check above covers them.
        EXPECT_NE(file.problem.find(c.problem), std::string::npos) << file.problem;
        EXPECT_EQ(file.missing, c.path == folder_ / "none.txt");
    }
    std::istringstream big(std::string(65, 'x'));
    EXPECT_FALSE(ReadUserStream(big, 64).text);
    std::istringstream fits(std::string(64, 'x'));
    EXPECT_EQ(ReadUserStream(fits, 64).text, std::string(64, 'x'));
}

TEST_F(UserFiles, AWriteReplacesTheFileWholeAndNeverFollowsALink) {
    const fs::path victim = Write("victim.txt", "keep me");
    const fs::path target = folder_ / "out.txt";
    fs::create_symlink(victim, target);
    // Opening the target for writing would follow the link and overwrite victim.txt; the link
    // itself has to give way to a new file.
    EXPECT_EQ(WriteFileReplacing(target, "new text"), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(Read(target), "new text");
    EXPECT_EQ(Read(victim), "keep me");

    // A write that cannot be put in place leaves the old file and no temporary file.
    fs::create_directory(folder_ / "a_folder");
    const std::optional<std::string> problem = WriteFileReplacing(folder_ / "a_folder", "x");
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot put it in place"), std::string::npos) << *problem;
    EXPECT_TRUE(WriteFileReplacing(folder_ / "no" / "such" / "folder.txt", "x"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) {
        ++entries;
    }
    EXPECT_EQ(entries, 3) << "victim, out and the folder, no temporary files";
}

TEST(EchoText, EscapesControlCharactersAndCutsLongText) {
    struct Case {
        std::string text;
        std::string echoed;
    };
    // The explicit length 8 keeps the bytes after the zero. The literal before 31m is split
    // because a hex escape takes in all hex digits that follow and would swallow the 31. In UTF-8
    // the bytes c2 9b are U+009B, which terminals can read as the start of an escape sequence.
    const Case cases[] = {
        {"plain words", "plain words"},
        {"\x1b]0;owned\x07", "\\e]0;owned\\x07"},
        {std::string("nul\0byte", 8), "nul\\0byte"},
        {"tab\tand\r\n", "tab\\tand\\r\\n"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // UTF-8 letters pass
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},           // the C1 escape does not
        {"\xff\xc3", "\\xff\\xc3"},  // nor bytes that are not UTF-8
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(10'000'000, 'a'), std::string(80, 'a') + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EchoText(c.text), c.echoed);
    }
}

TEST(WriteProblems, ListsTwentyAndCountsTheRest) {
    struct Case {
        int problems;
        std::string last;
    };
    const Case cases[] = {{0, ""},
                          {20, "problem 20"},
                          {21, "and 1 more problem"},
                          {200'000, "and 199980 more problems"}};
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        for (int i = 1; i <= c.problems; ++i) {
            problems.push_back("problem " + std::to_string(i));
        }
        std::ostringstream err;
        WriteProblems(err, problems);
        const std::string text = err.str();
        // Up to 20 problems take a line each; beyond that one more line counts the rest, as in
        // 200000 - 20 = 199980, so 21 lines is the most.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::min(c.problems, 21));
        // With no problems the expected ending is empty and matches anything; the newline count of
        // 0 does the checking there.
        EXPECT_TRUE(text.ends_with(c.last.empty() ? "" : c.last + "\n")) << text.substr(0, 200);
    }
}

}  // namespace
}  // namespace telvanor
