/*
 * Runs `telvanor levels` through RunCli on small floors and ways files and compares its tables,
 * messages and exit status, often to the letter. A test writes its input with Write, calls Run,
 * and then reads the two captured streams, which the next Run empties. Status 1 stands for floors
 * that fail, such as a trap, a wrong par or no way through; status 2 stands for bad arguments,
 * unusable files and ways that do not fit their floors. The ways tests close the circle by feeding
 * what `levels ways` printed back to `levels check`.
 */
#include "app/levels_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace telvanor {
namespace {

// Runs `telvanor ARGS...` in the test's own process, with files in a scratch folder.
class LevelsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("telvanor_levels_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Returns the path as text because the command's messages start with it, and the tests build
    // their expected lines from it. Writing the same name again replaces the earlier file. Binary
    // mode keeps the line ends as given.
    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Takes the arguments by value, so the strings behind the views live until RunCli returns. The
    // streams are emptied first: a test that still needs earlier output has to copy it before the
    // next Run.
    int Run(std::vector<std::string> args) {
        out_.str({});
        err_.str({});
        std::vector<std::string_view> views(args.begin(), args.end());
        return RunCli(views, out_, err_);
    }

    std::filesystem::path folder_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(LevelsCommand, CheckPrintsARowPerFloorAndASummary) {
    // Floor 1 is nine places less two obstacles, hence 7 windows. Floor 4 has 4 + 3 = 7 and shows
    // that the size is rows by columns, 3x4. It records no par, so the 4 in its row is worked out
    // by the check.
    const std::string file =
        Write("good.txt", "floor 1 par 3\nooo\nxxo\nooo\n\nfloor 4\n....\noooo\nooo.\n");
    EXPECT_EQ(Run({"levels", "check", file}), 0) << err_.str();
    EXPECT_EQ(out_.str(),
              "floor  size   windows  par      trap-free\n"
              "    1  3x3          7  3        yes\n"
              "    4  3x4          7  4        yes\n"
              "2 floors: 2 passed, 0 failed; 2 with a proven par, 0 with a verified way and a "
              "bound (least..found)\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(LevelsCommand, CheckFailsAFloorWithATrapOrAWrongParAndSaysWhere) {
    // Two different faults in one file: floor 1 records par 4 where three swipes do, and floor 4
    // has lost windows from its last row, leaving 4 + 1 = 5 and a trap.
    const std::string file =
        Write("bad.txt", "floor 1 par 4\nooo\nxxo\nooo\n\nfloor 4\n....\noooo\n.o..\n");
    EXPECT_EQ(Run({"levels", "check", file}), 1);
    EXPECT_NE(out_.str().find("    4  3x4          5  4        NO  FAIL\n"), std::string::npos)
        << out_.str();
    EXPECT_EQ(err_.str(), file + ":1: floor 1: recorded par 4, but the shortest way takes 3 " +
                              "swipes\n" + file +
                              ":6: floor 4: a trap: after L the floor can no longer be "
                              "finished\n");
}

TEST_F(LevelsCommand, ABadFileGetsEveryProblemAndExitTwo) {
    // One fault in a row and one in a heading. Reading goes on after the first, so both come out
    // in one run, but no floor is checked and no table is printed.
    const std::string file = Write("broken.txt", "floor 5\nooqo\n\nfloor 999\nooo\n");
    EXPECT_EQ(Run({"levels", "check", file}), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(),
              file + ":2: unknown character 'q' in column 3; a row holds only 'o' (window), " +
                  "'x' (obstacle) and '.' (bare wall)\n" + file +
                  ":4: floor 999 is not a floor of the game (floors are 1 to 316, 1001, 2001, " +
                  "3001 and 4001)\n" + "telvanor levels: the floors file has 2 problems\n");
    EXPECT_EQ(Run({"levels", "check", (folder_ / "missing.txt").string()}), 2);
}

TEST_F(LevelsCommand, SolveShowsTheOverlaidFloorItsParAndStops) {
    const std::string file = Write("mine.txt", "floor 1\nooo\nxxo\nooo\n");
    EXPECT_EQ(Run({"levels", "solve", "1", "--floors", file}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "floor 1: 3 rows, 3 columns, 7 windows, start window 1,1 (" + file +
                              ":1)\nooo\nxxo\nooo\npar 3: R U L\nstops: 1,3 3,3 3,1\n");
}

TEST_F(LevelsCommand, SolveRefusesABadOverlayAndAnUnknownFloor) {
    EXPECT_EQ(Run({"levels", "solve", "1", "--floors", Write("bad.txt", "floor 1\nqqq\n")}), 2);
    EXPECT_NE(err_.str().find("bad.txt:2: unknown character 'q'"), std::string::npos);
    // 317 is one past the last of the floors numbered in a row, so it tests the edge of that
    // range. No floors file is given here, so the number itself is what gets refused.
    EXPECT_EQ(Run({"levels", "solve", "317"}), 2);
    EXPECT_EQ(err_.str(),
              "telvanor levels: 317 is not a floor of the game; see telvanor levels --help\n");
}

TEST_F(LevelsCommand, UnfinishableFloorFailsToSolve) {
    // Without obstacles a swipe from a corner runs on to the next corner, so the middle window is
    // never crossed. The file itself is sound, hence status 1 and not 2.
    const std::string file = Write("open.txt", "floor 1\nooo\nooo\nooo\n");
    EXPECT_EQ(Run({"levels", "solve", "1", "--floors", file}), 1);
    EXPECT_EQ(err_.str(), "telvanor levels: floor 1 cannot be finished\n");
}

// Floors 1 and 4 of the tests above, both with a proven par, and their ways as written.
constexpr std::string_view TWO_FLOORS =
    "floor 1 par 3\nooo\nxxo\nooo\n\nfloor 4\n....\noooo\nooo.\n";

TEST_F(LevelsCommand, WaysWritesAShortestWayPerFloorThatTheCheckProves) {
    const std::string floors = Write("floors.txt", std::string(TWO_FLOORS));
    const std::string ways = (folder_ / "ways.txt").string();
    ASSERT_EQ(Run({"levels", "ways", floors, "--out", ways}), 0) << err_.str();
    // With --out the ways go to the file alone. The second run, without it, prints them, and the
    // two texts are then compared byte for byte, so the output must not depend on when or where it
    // is written.
    EXPECT_EQ(out_.str(), "");
    const std::string written = out_.str();
    ASSERT_EQ(Run({"levels", "ways", floors}), 0);
    const std::string again = out_.str();
    EXPECT_NE(again.find("floor 1 layout "), std::string::npos) << again;
    EXPECT_NE(again.find(" way RUL\n"), std::string::npos) << again;
    std::ifstream file(ways, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), again)
        << "the same floors give the same file";

    // The round trip: the ways just written are given to the check with the same floors, and it
    // must find one right way for each of the two.
    EXPECT_EQ(Run({"levels", "check", floors, "--ways", ways}), 0) << err_.str();
    EXPECT_NE(out_.str().find("\n2 ways: 2 right, 0 missing or wrong (" + ways + ")\n"),
              std::string::npos)
        << out_.str();
    EXPECT_EQ(err_.str(), "");
}

TEST_F(LevelsCommand, CheckReportsAMissingOrWrongWayWhereItIsAndExitsTwo) {
    const std::string floors = Write("floors.txt", std::string(TWO_FLOORS));
    ASSERT_EQ(Run({"levels", "ways", floors}), 0);
    const std::string good = out_.str();
    // Cuts out floor 1's entry, from its heading up to floor 4's, so whatever stands before the
    // first entry is left behind and the entry can be placed on a line of the test's choosing.
    const std::string first =
        good.substr(good.find("floor 1"), good.find("floor 4") - good.find("floor 1"));
    // Floor 1's way with one swipe too many; floor 4's left out.
    std::string longer = first;
    // 8 is the length of " way RUL". In RLRUL the L undoes the first R, so the way still finishes
    // the floor but takes 5 swipes against a par of 3: its length alone is wrong.
    longer.replace(longer.find(" way RUL"), 8, " way RLRUL");
    const std::string ways = Write("ways.txt", "# mine\n" + longer);
    EXPECT_EQ(Run({"levels", "check", floors, "--ways", ways}), 2);
    EXPECT_EQ(err_.str(), ways + ":2: floor 1: the way takes 5 swipes where the par is 3\n" +
                              floors + ":6: floor 4: no way for it in " + ways + "\n");
    EXPECT_NE(out_.str().find("2 ways: 0 right, 2 missing or wrong"), std::string::npos);

    // A floor changed since its way was found.
    const std::string changed = Write("changed.txt", "floor 1 par 3\nooo\n.xo\nooo\n");
    EXPECT_EQ(Run({"levels", "check", changed, "--ways", Write("w.txt", first)}), 2);
    EXPECT_EQ(err_.str(), (folder_ / "w.txt").string() +
                              ":1: floor 1: the way was found for another layout of the floor "
                              "than " +
                              changed + ":1 (`telvanor levels ways` finds the ways again)\n");
}

TEST_F(LevelsCommand, ABadWaysFileGetsEveryProblemAndExitTwoBeforeAnyFloorIsSolved) {
    const std::string floors = Write("floors.txt", std::string(TWO_FLOORS));
    const std::string ways = Write("ways.txt", "floor 1 way RUQ\nfloor 4 layout 12 way R\n");
    EXPECT_EQ(Run({"levels", "check", floors, "--ways", ways}), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(),
              ways + ":1: unknown swipe 'Q' at place 3 of the way; a way holds only 'U' (up), " +
                  "'D' (down), 'L' (left) and 'R' (right)\n" + ways +
                  ":1: the floor's 'layout' is missing\n" + ways +
                  ":2: layout '12' is not a fingerprint of 16 hexadecimal digits\n" +
                  "telvanor levels: the ways file has 3 problems\n");
    // A file that cannot be opened counts as one problem and ends with the same closing line, in
    // the singular.
    EXPECT_EQ(Run({"levels", "check", floors, "--ways", (folder_ / "none.txt").string()}), 2);
    EXPECT_EQ(err_.str(), (folder_ / "none.txt").string() +
                              ": cannot read the ways file\ntelvanor levels: the ways file has 1 "
                              "problem\n");
}

TEST_F(LevelsCommand, WaysWritesNothingWhenAFloorHasNoWayThrough) {
    // Floor 4 can be finished and floor 1 cannot. The ways are written for the whole file or not
    // at all, so floor 4's way is held back too.
    const std::string floors =
        Write("floors.txt", "floor 1\nooo\nooo\nooo\n\nfloor 4\n....\noooo\nooo.\n");
    const std::filesystem::path ways = folder_ / "ways.txt";
    // An older file stands at the output path. Its text must survive, which also rules out
    // emptying the file before the floors are solved.
    std::ofstream(ways) << "kept\n";
    EXPECT_EQ(Run({"levels", "ways", floors, "--out", ways.string()}), 1);
    EXPECT_EQ(err_.str(), floors + ":1: floor 1: no way through it found\n" +
                              "telvanor levels: no ways written: 1 floor has no way through\n");
    std::ifstream file(ways);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept\n");
}

TEST_F(LevelsCommand, BadArgumentsExitTwoWithOneMessage) {
    // Missing, unknown, surplus and malformed arguments. The tests make no a.txt or b.txt, and one
    // message is allowed per case, so a complaint about the file on top of the one about the
    // arguments would fail.
    const std::vector<std::vector<std::string>> cases = {
        {"levels"},
        {"levels", "tidy"},
        {"levels", "check", "a.txt", "b.txt"},
        {"levels", "solve"},
        {"levels", "solve", "one"},
        {"levels", "generate"},
        {"levels", "generate", "--seed", "-1"},
        {"levels", "generate", "--seed", "7", "--colour", "red"},
        {"levels", "check", "--ways"},
        {"levels", "check", "a.txt", "--colour"},
        {"levels", "ways", "a.txt", "b.txt"},
        {"levels", "ways", "--out"},
    };
    for (const std::vector<std::string>& args : cases) {
        EXPECT_EQ(Run(args), 2) << args.back();
        const std::string message = err_.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    EXPECT_EQ(Run({"levels", "--help"}), 0);
    EXPECT_NE(out_.str().find("Usage: telvanor levels check [FILE]"), std::string::npos);
}

}  // namespace
}  // namespace telvanor
