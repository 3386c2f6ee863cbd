/*
 * Checks the text file that keeps a way, a list of swipes, for each floor along with a fingerprint
 * of the grid it was found on. Ways go out through FormatWays and back through ParseWays, which is
 * also given faulty lines and must answer with exact messages. The later tests hold a way against
 * a floor: WayFits gives yes or no, and WayProblem names what is wrong, measured by a solver's
 * result.
 */
#include "levels/ways_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "floor_text.h"
#include "levels/move_graph.h"
#include "levels/solver.h"

namespace telvanor {
namespace {

using testing::LayoutFromRows;

// The same letters stand for the swipes in the file, so {R, U, L} here is "RUL" there.
constexpr SlideDirection U = SlideDirection::Up;
constexpr SlideDirection D = SlideDirection::Down;
constexpr SlideDirection L = SlideDirection::Left;
constexpr SlideDirection R = SlideDirection::Right;

// Floor 1 as shipped: par 3 by R U L from the start window 1,1.
FloorLayout FirstFloor() {
    // Rows are given from the top down, and the start is at the bottom left. R sweeps the bottom
    // row, U the right column and L the top row, which cleans all seven windows.
    return LayoutFromRows(1, {"ooo", "xxo", "ooo"});
}

TEST(WaysFileTest, WhatIsWrittenReadsBackTheSame) {
    std::map<int, FloorWay> ways;
    ways.emplace(1, WayFor(FirstFloor(), {R, U, L}));
    ways.emplace(3001, WayFor(LayoutFromRows(3001, {"oo", "oo"}), {D, L, U, R, D}));
    const std::string text = FormatWays(ways, {"made by a test", ""});
    // Each header line gets a "#", an empty one without a trailing space, and a blank line parts
    // the header from the floors.
    EXPECT_EQ(text.substr(0, text.find("floor")), "# made by a test\n#\n\n");
    const WaysFile read = ParseWays(text, "w.txt");
    ASSERT_TRUE(read.Ok()) << read.errors.front();
    ASSERT_EQ(read.ways.size(), 2u);
    for (const auto& [number, way] : ways) {
        const FloorWay& back = read.ways.at(number);
        EXPECT_EQ(back.number, number);
        EXPECT_EQ(back.layout, way.layout);
        EXPECT_EQ(back.swipes, way.swipes);
    }
    EXPECT_EQ(read.ways.at(3001).Where(), "w.txt:5");
}

TEST(WaysFileTest, CommentsBlankLinesAndSpacesAroundAreIgnored) {
    // The keys may come in either order, with tabs between them and a carriage return at the end.
    // Parsing compares the fingerprint with no grid, so a made-up one will do.
    const WaysFile read =
        ParseWays("# ways\n\n  floor 7\tway LR layout 00000000000000ff  \r\n", "w.txt");
    ASSERT_TRUE(read.Ok()) << read.errors.front();
    EXPECT_EQ(read.ways.at(7).layout, 0xffu);
    EXPECT_EQ(read.ways.at(7).swipes, (std::vector<SlideDirection>{L, R}));
}

TEST(WaysFileTest, ABadFileGetsEveryProblemWithItsLineAndNoWay) {
    // A well-formed rest of the line, so that a case built on it shows only the fault it is about.
    const std::string fine = " layout 0123456789abcdef way RUL";
    struct Case {
        std::string text;
        std::string errors;  // one a line
    };
    const Case cases[] = {
        {"way RUL\n", "w.txt:2: expected 'floor N layout FINGERPRINT way SWIPES', found 'way RUL'"},
        {"floor\n",
         "w.txt:2: 'floor' needs a floor number\nw.txt:2: the floor's 'layout' is missing\n"
         "w.txt:2: the floor's 'way' is missing"},
        {"floor five" + fine, "w.txt:2: 'five' is not a floor number"},
        {"floor 999" + fine,
         "w.txt:2: floor 999 is not a floor of the game (floors are 1 to 316, 1001, 2001, 3001 "
         "and 4001)"},
        {"floor 2" + fine + "\nfloor 2" + fine,
         "w.txt:3: floor 2 is given twice (first at line 2)"},
        {"floor 2" + fine + " par 3", "w.txt:2: unknown key 'par' (known keys: layout, way)"},
        {"floor 2" + fine + " way", "w.txt:2: key 'way' has no value"},
        {"floor 2" + fine + " way RR", "w.txt:2: key 'way' is given twice"},
        {"floor 2 layout 0123 way RUL",
         "w.txt:2: layout '0123' is not a fingerprint of 16 hexadecimal digits"},
        {"floor 2 layout 0123456789abcdeg way RUL",
         "w.txt:2: layout '0123456789abcdeg' is not a fingerprint of 16 hexadecimal digits"},
        {"floor 2 layout 0123456789abcdef way RuL",
         "w.txt:2: unknown swipe 'u' at place 2 of the way; a way holds only 'U' (up), 'D' "
         "(down), 'L' (left) and 'R' (right)"},
        {"floor 2 way RUL", "w.txt:2: the floor's 'layout' is missing"},
        {"floor 2 layout 0123456789abcdef", "w.txt:2: the floor's 'way' is missing"},
    };
    for (const Case& c : cases) {
        // After a good first line, whose way must not be handed out either.
        const WaysFile read = ParseWays("floor 1" + fine + "\n" + c.text, "w.txt");
        // Joined in the order reported, with no line break at the end, so both the order and the
        // number of problems must match.
        std::string errors;
        for (const std::string& error : read.errors) {
            errors += (errors.empty() ? "" : "\n") + error;
        }
        EXPECT_EQ(errors, c.errors) << c.text;
        EXPECT_TRUE(read.ways.empty()) << c.text;
    }
}

TEST(WaysFileTest, AFileThatCannotBeReadIsOneProblem) {
    const WaysFile read = ReadWaysFile("/nonexistent/ways.txt");
    EXPECT_EQ(read.errors,
              std::vector<std::string>{"/nonexistent/ways.txt: cannot read the ways file"});
}

TEST(WaysFileTest, TheFingerprintTellsEveryChangeOfTheGridApart) {
    const std::uint64_t first = LayoutFingerprint(FirstFloor().grid);
    // The floor number is no part of the fingerprint: the same grid as floor 2 gives the same
    // value.
    EXPECT_EQ(first, LayoutFingerprint(LayoutFromRows(2, {"ooo", "xxo", "ooo"}).grid));
    // The kind of blocked cell and the size of the grid must count as well as the windows: the
    // first grid has the same windows as FirstFloor, and the last merely gains a row of bare wall.
    const FloorGrid others[] = {
        LayoutFromRows(1, {"ooo", ".xo", "ooo"}).grid,  // a prop turned bare wall
        LayoutFromRows(1, {"ooo", "xxo", "oo."}).grid,
        LayoutFromRows(1, {"ooox", "xooo"}).grid,  // the same cells, other rows
        LayoutFromRows(1, {"oooxxo", "ooo..."}).grid,
        LayoutFromRows(1, {"ooo", "xxo", "ooo", "..."}).grid,
    };
    for (const FloorGrid& other : others) {
        EXPECT_NE(LayoutFingerprint(other), first);
    }
}

TEST(WaysFileTest, AWayFitsOnlyItsOwnLayoutAndOnlyWhenItsLastSwipeFinishes) {
    const FloorLayout floor = FirstFloor();
    struct Case {
        std::vector<SlideDirection> swipes;
        bool fits;
    };
    const Case cases[] = {
        {{R, U, L}, true},
        {{R, L, R, U, L}, true},  // longer, but it finishes with its last swipe
        {{R, U}, false},          // windows left dirty
        {{R, U, L, R}, false},    // a swipe after the finish
        {{}, false},
    };
    for (const Case& c : cases) {
        // WayFor takes the swipes as they are, even none or too few, and the fingerprint from this
        // same floor, so here the swipes alone decide whether the way fits.
        EXPECT_EQ(WayFits(WayFor(floor, c.swipes), floor), c.fits) << c.swipes.size();
    }
    FloorWay elsewhere = WayFor(LayoutFromRows(1, {"ooo", ".xo", "ooo"}), {R, U, L});
    EXPECT_FALSE(WayFits(elsewhere, floor)) << "the same swipes finish it, but on another grid";
}

TEST(WaysFileTest, TheCheckNamesWhatIsWrongWithAWay) {
    const FloorLayout floor = FirstFloor();
    const FloorSolution proven = SolveFloor(MoveGraph(floor));
    ASSERT_EQ(proven.outcome, SolveOutcome::Shortest);
    // The copy keeps the solver's way of 3 swipes, but its bound of 2 leaves open whether 3 is the
    // par.
    FloorSolution bounded = proven;  // as for the tower: a way found, no par proven
    bounded.outcome = SolveOutcome::Solved;
    bounded.lowerBound = 2;
    struct Case {
        FloorWay way;
        const FloorSolution* solution;
        std::optional<std::string> problem;
    };
    // After R and U the top row still has two dirty windows, at 3,1 and 3,2. With no proven par a
    // way is measured by the length of the solver's way, not by the bound: RUL passes with 3
    // swipes although the bound is 2, and 5 swipes are too many.
    const Case cases[] = {
        {WayFor(floor, {R, U, L}), &proven, std::nullopt},
        {WayFor(floor, {R, U, L}), &bounded, std::nullopt},
        {WayFor(LayoutFromRows(1, {"ooo", ".xo", "ooo"}), {R, U, L}), &proven,
         "floor 1: the way was found for another layout of the floor than floor 1 (`telvanor "
         "levels ways` finds the ways again)"},
        {WayFor(floor, {R, U}), &proven, "floor 1: the way RU leaves 2 windows dirty"},
        {WayFor(floor, {R, U, L, D}), &proven,
         "floor 1: the way cleans the last window with swipe 3 of its 4"},
        {WayFor(floor, {R, L, R, U, L}), &proven,
         "floor 1: the way takes 5 swipes where the par is 3"},
        {WayFor(floor, {R, L, R, U, L}), &bounded,
         "floor 1: the way takes 5 swipes where the solver's takes 3"},
    };
    for (const Case& c : cases) {
        // Compares the whole message, so a change of wording in WayProblem has to be made in the
        // cases too.
        EXPECT_EQ(WayProblem(c.way, floor, *c.solution), c.problem);
    }
}

}  // namespace
}  // namespace telvanor
