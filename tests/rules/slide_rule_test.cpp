/*
 * Checks the rule by which the cleaner slides over a floor's windows: how far it gets, where it
 * stops, which cells it sweeps and when the move is refused. The tests first take the steps apart,
 * from a floor number to its bounds, then to a reach, and from the reach to the swept cells and
 * the end cell. They then run Slide, which gives the same answers in one result. A reach is a row
 * number for up and down and a column number for left and right, not a distance, and 0 means that
 * there is no move.
 */
#include "rules/slide_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor_text.h"

namespace telvanor {
namespace {

using testing::GridFromRows;
constexpr SlideDirection UP = SlideDirection::Up;
constexpr SlideDirection DOWN = SlideDirection::Down;
constexpr SlideDirection LEFT = SlideDirection::Left;
constexpr SlideDirection RIGHT = SlideDirection::Right;

// The rows take the first and the last floor of each size, so a step that shifts by one floor
// fails here: floor 18 still has 4 columns and floor 19 has 5. From floor 76 up, and for 0 and
// negative numbers, the bounds are 50 by 50, far larger than the grids in these tests, so there
// the windows themselves end the slide.
TEST(BoundsOfFloor, FollowsTheTableAtEveryStep) {
    struct Row {
        int floor;
        GridBounds bounds;
    };
    const Row rows[] = {
        {1, {3, 3}},     {3, {3, 3}},      {4, {3, 4}},      {12, {3, 4}},  {13, {4, 4}},
        {18, {4, 4}},    {19, {4, 5}},     {25, {4, 5}},     {26, {5, 5}},  {33, {5, 5}},
        {34, {5, 6}},    {52, {5, 6}},     {53, {5, 7}},     {75, {5, 7}},  {76, {50, 50}},
        {316, {50, 50}}, {1001, {50, 50}}, {3001, {50, 50}}, {0, {50, 50}}, {-4, {50, 50}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BoundsOfFloor(row.floor), row.bounds) << "floor " << row.floor;
    }
}

// The floor number only picks the bounds, and the grid is given apart from it. A case can thus
// pair floor 5's 3 by 4 bounds with a larger grid, or the 50 by 50 bounds of floor 100 with a
// small one.
struct ReachCase {
    std::string name;
    int floor;
    FloorGrid grid;
    GridCell from;
    SlideDirection direction;
    int reach;

    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }
};

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachTest, ReturnsWhatTheSwipeControllerReturns) {
    const ReachCase& c = GetParam();
    EXPECT_EQ(Reach(c.grid.ToOpenCells(), BoundsOfFloor(c.floor), c.from, c.direction), c.reach);
}

// The first string is the top row and the last string is row 1, so the leading string of
// FLOOR_5_WITH_4_2 is row 4. Columns count from 1 at the left.
const FloorGrid FLOOR_5_OPEN = GridFromRows({"oooo", "oooo", "oooo"});
const FloorGrid FLOOR_5_BLOCKED_2_1 = GridFromRows({"oooo", "xooo", "oooo"});
// A window "4,2" above floor 5's top-row bound.
const FloorGrid FLOOR_5_WITH_4_2 = GridFromRows({".o..", "oooo", "oooo", "oooo"});
const FloorGrid COLUMN_OF_FIVE = GridFromRows({"o", "o", "o", "o", "o"});
// One column more than floor 5's bound of 4, so a walk that ignored the bound would give 5 and
// fail.
const FloorGrid FLOOR_5_WIDE = GridFromRows({"ooooo", "ooooo", "ooooo"});

// A walk that is blocked at once gives the cleaner's own row: from (1, 1) up with (2, 1) blocked
// the reach is 1, while 0 is kept for the edge and for a cleaner on no window. The edge comes from
// the bounds, not the windows: (3, 2) up on floor 5 gives 0 although (4, 2) is open, and (5, 1) up
// under bounds of 50 gives 5. The names become parts of test names, so they must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReachTest,
    ::testing::Values(
        ReachCase{"UpAcrossOpenFloor", 5, FLOOR_5_OPEN, {1, 1}, UP, 3},
        ReachCase{"RightAcrossOpenFloor", 5, FLOOR_5_OPEN, {1, 1}, RIGHT, 4},
        ReachCase{"DownFromRowOneIsTheEdge", 5, FLOOR_5_OPEN, {1, 1}, DOWN, 0},
        ReachCase{"LeftFromColumnOneIsTheEdge", 5, FLOOR_5_OPEN, {1, 1}, LEFT, 0},
        ReachCase{"DownToRowOne", 5, FLOOR_5_OPEN, {3, 2}, DOWN, 1},
        ReachCase{"LeftToColumnOne", 5, FLOOR_5_OPEN, {2, 4}, LEFT, 1},
        ReachCase{"BlockedAtOnceGivesOwnRowNotZero", 5, FLOOR_5_BLOCKED_2_1, {1, 1}, UP, 1},
        ReachCase{"StopsBeforeBlockedCell", 5, FLOOR_5_BLOCKED_2_1, {2, 4}, LEFT, 2},
        ReachCase{"TopRowBoundIsTheEdgeWhateverLiesAbove", 5, FLOOR_5_WITH_4_2, {3, 2}, UP, 0},
        ReachCase{"WalkStopsAtTheTopRowBound", 5, FLOOR_5_WITH_4_2, {1, 2}, UP, 3},
        ReachCase{"RightColumnBoundIsTheEdge", 5, FLOOR_5_OPEN, {2, 4}, RIGHT, 0},
        ReachCase{"WalkStopsAtTheRightColumnBound", 5, FLOOR_5_WIDE, {2, 1}, RIGHT, 4},
        ReachCase{"BoundFiftyAgainstTheRealEdgeGivesOwnRow", 100, COLUMN_OF_FIVE, {5, 1}, UP, 5},
        ReachCase{"BoundFiftyUpToTheLastWindow", 100, COLUMN_OF_FIVE, {1, 1}, UP, 5},
        ReachCase{"BoundFiftyRightAgainstTheRealEdge", 100, FLOOR_5_OPEN, {2, 4}, RIGHT, 4},
        ReachCase{"BoundFiftyDownFromRowOneIsStillTheEdge", 100, COLUMN_OF_FIVE, {1, 1}, DOWN, 0},
        ReachCase{"NoWindowGivesZeroUp", 5, FLOOR_5_OPEN, {0, 0}, UP, 0},
        ReachCase{"NoWindowGivesZeroDown", 5, FLOOR_5_OPEN, {0, 0}, DOWN, 0},
        ReachCase{"NoWindowGivesZeroLeft", 5, FLOOR_5_OPEN, {0, 0}, LEFT, 0},
        ReachCase{"NoWindowGivesZeroRight", 5, FLOOR_5_OPEN, {0, 0}, RIGHT, 0}),
    [](const ::testing::TestParamInfo<ReachCase>& param) { return param.param.name; });

// The walk includes both of its ends: (2, 4) left to 2 sweeps columns 4, 3 and 2. A reach of 0 is
// walked like any other. Up from row 3 to 0 is an empty range and sweeps nothing, but down from
// row 1 to 0 passes rows 1 and 0, so a cell in row 0 is listed even though rows count from 1.
TEST(SweptCells, WalkFromTheCleanersOwnCellToTheReach) {
    struct Row {
        const char* what;
        GridCell from;
        SlideDirection direction;
        int reach;
        std::vector<GridCell> swept;
    };
    const Row rows[] = {
        {"up three rows", {1, 1}, UP, 3, {{1, 1}, {2, 1}, {3, 1}}},
        {"down to row 1", {3, 2}, DOWN, 1, {{3, 2}, {2, 2}, {1, 2}}},
        {"left", {2, 4}, LEFT, 2, {{2, 4}, {2, 3}, {2, 2}}},
        {"right", {2, 1}, RIGHT, 3, {{2, 1}, {2, 2}, {2, 3}}},
        {"blocked at once: own cell only", {1, 1}, UP, 1, {{1, 1}}},
        {"up at the edge: nothing", {3, 2}, UP, 0, {}},
        {"right at the edge: nothing", {2, 4}, RIGHT, 0, {}},
        {"down at the edge: own cell, then row 0", {1, 3}, DOWN, 0, {{1, 3}, {0, 3}}},
        {"left at the edge: own cell, then column 0", {2, 1}, LEFT, 0, {{2, 1}, {2, 0}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SweptCells(row.from, row.direction, row.reach), row.swept) << row.what;
    }
}

// The reach replaces only the coordinate along the direction: (2, 4) left with reach 1 ends at (2,
// 1). A reach of 0 must not be used as a coordinate, or the cleaner would end on row 0; it leaves
// the start cell unchanged.
TEST(SlideEnd, StaysOnTheEdgeAndOtherwiseGoesToTheReach) {
    EXPECT_EQ(SlideEnd({1, 1}, DOWN, 0), (GridCell{1, 1}));
    EXPECT_EQ(SlideEnd({1, 1}, UP, 3), (GridCell{3, 1}));
    EXPECT_EQ(SlideEnd({2, 4}, LEFT, 1), (GridCell{2, 1}));
    EXPECT_EQ(SlideEnd({2, 2}, RIGHT, 2), (GridCell{2, 2}));
}

TEST(Slide, OneWalkGivesTheReachTheEndTheSweepAndTheRefusal) {
    struct Row {
        const char* what;
        int floor;
        // This is a reference, so each grid must outlive the table. That is why blockedColumn is a
        // named local declared before the rows.
        const FloorGrid& grid;
        GridCell from;
        SlideDirection direction;
        int reach;
        GridCell end;
        std::vector<GridCell> swept;
        bool refused;
    };
    // Floor 5: three rows, four columns; cell (2, 1) blocked in the second grid.
    const FloorGrid blockedColumn = GridFromRows({"oooo", "xooo", "oooo"});
    // A slide is refused when its reach is 0, not merely when the cleaner stays put: blocked at
    // (1, 1) going up, it ends where it began, yet its reach is 1 and it is not refused.
    const Row rows[] = {
        {"up to the top-row bound",
         5,
         FLOOR_5_OPEN,
         {1, 1},
         UP,
         3,
         {3, 1},
         {{1, 1}, {2, 1}, {3, 1}},
         false},
        {"right to the right-column bound",
         5,
         FLOOR_5_OPEN,
         {2, 1},
         RIGHT,
         4,
         {2, 4},
         {{2, 1}, {2, 2}, {2, 3}, {2, 4}},
         false},
        {"down to row 1",
         5,
         FLOOR_5_OPEN,
         {3, 3},
         DOWN,
         1,
         {1, 3},
         {{3, 3}, {2, 3}, {1, 3}},
         false},
        {"left stops before a blocked cell",
         5,
         blockedColumn,
         {2, 4},
         LEFT,
         2,
         {2, 2},
         {{2, 4}, {2, 3}, {2, 2}},
         false},
        {"blocked at once: stays, sweeps its own cell, not refused",
         5,
         blockedColumn,
         {1, 1},
         UP,
         1,
         {1, 1},
         {{1, 1}},
         false},
        {"up at the top-row bound is refused, sweeps nothing",
         5,
         FLOOR_5_WITH_4_2,
         {3, 2},
         UP,
         0,
         {3, 2},
         {},
         true},
        {"right at the right-column bound is refused",
         5,
         FLOOR_5_OPEN,
         {2, 4},
         RIGHT,
         0,
         {2, 4},
         {},
         true},
        {"down from row 1 is refused, sweeps its own cell and row 0",
         5,
         FLOOR_5_OPEN,
         {1, 2},
         DOWN,
         0,
         {1, 2},
         {{1, 2}, {0, 2}},
         true},
        {"left from column 1 is refused, sweeps its own cell and column 0",
         5,
         FLOOR_5_OPEN,
         {3, 1},
         LEFT,
         0,
         {3, 1},
         {{3, 1}, {3, 0}},
         true},
        {"bound fifty: the real edge stops the slide on the cleaner's own row",
         100,
         COLUMN_OF_FIVE,
         {5, 1},
         UP,
         5,
         {5, 1},
         {{5, 1}},
         false},
        {"bound fifty: up to the last window",
         100,
         COLUMN_OF_FIVE,
         {2, 1},
         UP,
         5,
         {5, 1},
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}},
         false},
        {"on no window a slide is refused and sweeps the cell (0, 0)",
         5,
         FLOOR_5_OPEN,
         {0, 0},
         UP,
         0,
         {0, 0},
         {{0, 0}},
         true},
    };
    for (const Row& row : rows) {
        const SlideGrid grid{row.grid.ToOpenCells(), BoundsOfFloor(row.floor)};
        const SlideResult slide = Slide(grid, row.from, row.direction);
        EXPECT_EQ(slide.reach, row.reach) << row.what;
        EXPECT_EQ(slide.end, row.end) << row.what;
        EXPECT_EQ(slide.swept, row.swept) << row.what;
        EXPECT_EQ(slide.refused, row.refused) << row.what;
        // The parts agree with the whole.
        EXPECT_EQ(Reach(grid.open, grid.bounds, row.from, row.direction), slide.reach) << row.what;
    }
}

// Down and left compare with row or column 1 itself, so a cleaner at (0, 0) is not at an edge. Its
// reach of 0 comes from having no window under it, and the two causes must stay apart.
TEST(AtEdge, TheBoundsForUpAndRightAndRowOrColumnOneForDownAndLeft) {
    const GridBounds floor5 = BoundsOfFloor(5);  // 3 rows, 4 columns
    EXPECT_TRUE(AtEdge(floor5, {3, 2}, UP));
    EXPECT_FALSE(AtEdge(floor5, {2, 2}, UP));
    EXPECT_TRUE(AtEdge(floor5, {2, 4}, RIGHT));
    EXPECT_FALSE(AtEdge(floor5, {2, 3}, RIGHT));
    EXPECT_TRUE(AtEdge(floor5, {1, 3}, DOWN));
    EXPECT_TRUE(AtEdge(floor5, {2, 1}, LEFT));
    // A cleaner on no window is at no edge, yet its reach is 0.
    EXPECT_FALSE(AtEdge(floor5, {0, 0}, DOWN));
}

// Opening (7, 9) after (1, 2) enlarges the grid and must keep the earlier cell. Rows and Columns
// give the highest row and column opened, here 7 and 9, not the number of open cells. A question
// about (8, 9), outside the grid, is answered with false.
TEST(OpenCells, GrowsWithoutLosingCellsAndIgnoresCellsBelowOne) {
    OpenCells cells;
    cells.Open({1, 2});
    cells.Open({7, 9});
    cells.Open({0, 3});
    cells.Open({2, -1});
    EXPECT_TRUE(cells.IsOpen({1, 2}));
    EXPECT_TRUE(cells.IsOpen({7, 9}));
    EXPECT_FALSE(cells.IsOpen({0, 3}));
    EXPECT_FALSE(cells.IsOpen({1, 3}));
    EXPECT_FALSE(cells.IsOpen({8, 9}));
    EXPECT_EQ(cells.Rows(), 7);
    EXPECT_EQ(cells.Columns(), 9);
}

}  // namespace
}  // namespace telvanor
