/*
 * Checks the text form of floors from parsing to loading: bad text must give an exact list of
 * problems and no floors, good text must give the expected grids, and formatted floors must read
 * back the same. Later tests write files to a scratch folder and load them as the game does, with
 * and without an overlay. Error messages are compared word for word, so new wording in the parser
 * or loader has to be repeated here.
 */
#include "levels/floors_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "floor_text.h"
#include "rules/catalogue.h"
#include "rules/start_windows.h"

namespace telvanor {
namespace {

struct BadFileCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold no
    // spaces or punctuation.
    std::string name;
    std::string text;
    std::vector<std::string> errors;  // each begins "t.txt:LINE: "

    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

class BadFloorsFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFloorsFile, IsRefusedWithEveryProblemAndItsLine) {
    const BadFileCase& c = GetParam();
    const FloorsFile file = ParseFloors(c.text, "t.txt");
    // The whole list is compared, so a missing, extra or reordered problem fails the case.
    EXPECT_EQ(file.errors, c.errors);
    EXPECT_TRUE(file.floors.empty()) << "no floor of a bad file may be used";
}

INSTANTIATE_TEST_SUITE_P(
    Problems, BadFloorsFile,
    ::testing::Values(
        BadFileCase{"UnknownCharacter",
                    "floor 5\nooqo\noxoo\noooo\n",
                    {"t.txt:2: unknown character 'q' in column 3; a row holds only 'o' "
                     "(window), 'x' (obstacle) and '.' (bare wall)"}},
        BadFileCase{"RaggedRows",
                    "floor 5\noooo\nooo\noooo\n",
                    {"t.txt:3: row of 3 cells where the floor's first row has 4; rows must be "
                     "equally long"}},
        BadFileCase{"DuplicateFloor",
                    "floor 5\noooo\noooo\noooo\n\n# again\nfloor 5\noooo\n",
                    {"t.txt:7: floor 5 is given twice (first at line 1)"}},
        BadFileCase{"FloorOutsideTheCatalogue",
                    "floor 317\nooo\n\nfloor 0\nooo\n\nfloor 1000\nooo\n",
                    {"t.txt:1: floor 317 is not a floor of the game (floors are 1 to 316, "
                     "1001, 2001, 3001 and 4001)",
                     "t.txt:4: floor 0 is not a floor of the game (floors are 1 to 316, 1001, "
                     "2001, 3001 and 4001)",
                     "t.txt:7: floor 1000 is not a floor of the game (floors are 1 to 316, "
                     "1001, 2001, 3001 and 4001)"}},
        BadFileCase{"WindowAboveTheTopRowBound",
                    "floor 5\nx..o\noooo\noooo\noooo\n",
                    {"t.txt:2: window 4,4 lies above the top-row bound 3 of floor 5"}},
        BadFileCase{"WindowBeyondTheRightColumnBound",
                    "floor 5\nooooo\noooo.\noooo.\n",
                    {"t.txt:2: window 3,5 lies beyond the right-column bound 4 of floor 5"}},
        BadFileCase{"StartWindowAnObstacle",
                    "floor 5\nooxo\noooo\noooo\n",
                    {"t.txt:1: the start window 3,3 of floor 5 is an obstacle, not a window"}},
        BadFileCase{"StartWindowBareWall",
                    "floor 2\noo.\n",
                    {"t.txt:1: the start window 1,3 of floor 2 is bare wall, not a window"}},
        BadFileCase{"StartWindowOutsideTheGrid",
                    "floor 5\noooo\noooo\n",
                    {"t.txt:1: the start window 3,3 of floor 5 lies outside its grid of 2 rows "
                     "and 4 columns"}},
        BadFileCase{"RowBeforeAnyFloor",
                    "# floors\noooo\n",
                    {"t.txt:2: expected 'floor N' to start a floor, found 'oooo'"}},
        BadFileCase{"RowAfterTheBlankLineThatEndsAFloor",
                    "floor 1\nooo\n\nooo\n",
                    {"t.txt:4: expected 'floor N' to start a floor, found 'ooo'"}},
        BadFileCase{
            "FloorWithoutRows", "floor 1\n\nfloor 2\nooo\n", {"t.txt:1: the floor has no rows"}},
        BadFileCase{
            "BadFloorNumbers",
            "floor five\nooo\n\nfloor\nooo\n\nfloor -3\nooo\n",
            {"t.txt:1: 'five' is not a floor number", "t.txt:4: 'floor' needs a floor number",
             "t.txt:7: '-3' is not a floor number"}},
        BadFileCase{
            "BadKeys",
            "floor 1 name lobby\nooo\n\nfloor 2 par\nooo\n\nfloor 3 par 0\nooo\nooo\nooo\n\n"
            "floor 4 par 3 par 4\noooo\noooo\n",
            {"t.txt:1: unknown key 'name' (known keys: par)", "t.txt:4: key 'par' has no value",
             "t.txt:7: par '0' is not a whole number from 1",
             "t.txt:12: key 'par' is given twice"}},
        BadFileCase{"EveryProblemOfTheFileInOrder",
                    "floor 5\nooqo\noooo\noooo\n\nfloor 6\noo\nooo\n\nfloor 5\noooo\n",
                    {"t.txt:2: unknown character 'q' in column 3; a row holds only 'o' "
                     "(window), 'x' (obstacle) and '.' (bare wall)",
                     "t.txt:8: row of 3 cells where the floor's first row has 2; rows must be "
                     "equally long",
                     "t.txt:10: floor 5 is given twice (first at line 1)"}}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) { return param.param.name; });

TEST(ParseFloors, ReadsGridsTopRowFirstWithCommentsKeysAndLooseLineEnds) {
    // Mixes what the parser must put up with: both kinds of line end, spaces around a row, a
    // comment that does not end the floor, two blank lines in a row, and a last row with no line
    // end.
    const FloorsFile file = ParseFloors(
        "# a comment\r\n"
        "floor 5 par 4\r\n"
        "  oooo  \r\n"
        "# a note inside the floor\n"
        "oxo.\n"
        "oooo\n"
        "\n\n"
        "floor 1\n"
        "ooo",
        "t.txt");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(file.Ok()) << file.errors.front();
    ASSERT_EQ(file.floors.size(), 2U);
    const FloorLayout& five = file.floors.at(5);
    EXPECT_EQ(five.par, 4);
    EXPECT_EQ(five.line, 2);
    EXPECT_EQ(five.Where(), "t.txt:2");
    EXPECT_EQ(five.grid, testing::GridFromRows({"oooo", "oxo.", "oooo"}));
    // The middle text line is row 2, so 'x' is at 2,2 and '.' at 2,4; the first text line is row
    // 3.
    EXPECT_EQ(five.grid.At({2, 2}), CellKind::Obstacle);
    EXPECT_EQ(five.grid.At({2, 4}), CellKind::Wall);
    EXPECT_EQ(five.grid.At({3, 1}), CellKind::Window);
    EXPECT_EQ(file.floors.at(1).par, std::nullopt);
}

TEST(ParseFloors, AcceptsBareWallBeyondTheBounds) {
    // Floor 5 is bounded by row 3 and column 4. This grid has four rows and five columns, but the
    // extra ones hold nothing but '.'.
    const FloorsFile file = ParseFloors("floor 5\n.....\noooo.\noooo.\noooo.\n", "t.txt");
    EXPECT_TRUE(file.Ok()) << file.errors.front();
}

TEST(FormatFloors, WritesWhatParseFloorsReadsBack) {
    std::map<int, FloorLayout> floors;
    floors[5] = testing::LayoutFromRows(5, {"oooo", "oxo.", "oooo"});
    floors[5].par = 4;
    floors[1001] = testing::LayoutFromRows(1001, {"oooooooo", "x......o"});
    const std::string text = FormatFloors(floors, {"made by a test", "", "seed 7"});
    // The cut falls at the line end just before the first "floor", so the match also proves a
    // blank line after the notes. An empty note becomes a bare "#" with no trailing space.
    EXPECT_EQ(text.substr(0, text.find("\nfloor")), "# made by a test\n#\n# seed 7\n");
    const FloorsFile back = ParseFloors(text, "t.txt");
    ASSERT_TRUE(back.Ok()) << back.errors.front();
    ASSERT_EQ(back.floors.size(), 2U);
    EXPECT_EQ(back.floors.at(5).grid, floors[5].grid);
    EXPECT_EQ(back.floors.at(5).par, 4);
    EXPECT_EQ(back.floors.at(1001).grid, floors[1001].grid);
    EXPECT_EQ(back.floors.at(1001).par, std::nullopt);
}

// Files in a scratch folder of their own.
class FloorsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("telvanor_floors_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    // Runs after a failed ASSERT too, so the scratch files go either way.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out. Binary mode keeps line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A floors file with every floor of the game, each all windows up to its start window.
    static std::string EveryFloor() {
        std::string text;
        for (int floor : catalogue::AllFloors()) {
            // Taken unchecked, so every floor in the catalogue needs a start window. It becomes
            // the top right cell: floor 5 with start 3,3 gets three rows of "ooo".
            const GridCell start = *StartWindow(floor);
            text += "floor " + std::to_string(floor) + "\n";
            for (int row = 0; row < start.row; ++row) {
                text += std::string(static_cast<std::size_t>(start.column), 'o') + "\n";
            }
            text += "\n";
        }
        return text;
    }

    std::filesystem::path folder_;
};

TEST_F(FloorsFiles, OverlayReplacesOnlyTheFloorsItHolds) {
    std::map<int, FloorLayout> base;
    base[1] = testing::LayoutFromRows(1, {"ooo"});
    base[2] = testing::LayoutFromRows(2, {"ooo"});
    std::map<int, FloorLayout> partial;
    partial[2] = testing::LayoutFromRows(2, {"oxo", "ooo"});
    // Floor 2 is replaced whole, not merged: it has one row in base and two in partial.
    const std::map<int, FloorLayout> both = OverlayFloors(base, partial);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both.at(1).grid, base[1].grid);
    EXPECT_EQ(both.at(2).grid, partial[2].grid);
}

TEST_F(FloorsFiles, MissingOrUnreadableFileIsOneProblem) {
    const FloorsFile file = ReadFloorsFile(folder_ / "none.txt");
    ASSERT_EQ(file.errors.size(), 1U);
    EXPECT_EQ(file.errors.front(),
              (folder_ / "none.txt").string() + ": cannot read the floors file");
    // A folder given in place of a file must also end in a single problem.
    EXPECT_EQ(ReadFloorsFile(folder_).errors.size(), 1U);
}

TEST_F(FloorsFiles, TheGamesOwnFileMustHoldEveryFloor) {
    const std::filesystem::path shipped = Write("floors.txt", "floor 1\nooo\n");
    // The empty second argument means no overlay. The game has 316 + 4 = 320 floors and the file
    // holds one, so 319 are missing. Floor 1 was read without a problem but is not handed out
    // either.
    const FloorsFile game = LoadGameFloors(shipped, {});
    ASSERT_EQ(game.errors.size(), 1U);
    EXPECT_EQ(game.errors.front(), shipped.string() +
                                       ": 319 floors are missing, the first is floor 2; the game's "
                                       "own floors file must hold every floor");
    EXPECT_TRUE(game.floors.empty());
}

TEST_F(FloorsFiles, GameFloorsTakeTheOverlayAndRefuseABadOne) {
    const std::filesystem::path shipped = Write("floors.txt", EveryFloor());
    const FloorsFile plain = LoadGameFloors(shipped, {});
    ASSERT_TRUE(plain.Ok()) << plain.errors.front();
    EXPECT_EQ(plain.floors.size(), catalogue::AllFloors().size());

    // The overlay's floor 2 has two rows where the shipped one has a single row, and Where() must
    // name the overlay's file and line. Floor 3 still comes from the shipped file.
    const FloorsFile laid = LoadGameFloors(shipped, Write("mine.txt", "floor 2\noxo\nooo\n"));
    ASSERT_TRUE(laid.Ok()) << laid.errors.front();
    EXPECT_EQ(laid.floors.at(2).grid, testing::GridFromRows({"oxo", "ooo"}));
    EXPECT_EQ(laid.floors.at(2).Where(), (folder_ / "mine.txt").string() + ":1");
    EXPECT_EQ(laid.floors.at(3).grid, plain.floors.at(3).grid);

    // One bad row in the overlay is enough to withhold the shipped floors as well, although they
    // loaded without problems above.
    const FloorsFile bad = LoadGameFloors(shipped, Write("bad.txt", "floor 2\noqo\n"));
    ASSERT_EQ(bad.errors.size(), 1U);
    EXPECT_TRUE(bad.floors.empty()) << "the game never starts on a half-read file";
}

}  // namespace
}  // namespace telvanor
