#include "levels/solver.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "floor_text.h"
#include "levels/floor_random.h"
#include "levels/move_graph.h"
#include "levels/replay.h"
#include "rules/start_windows.h"

namespace telvanor {
namespace {

using testing::LayoutFromRows;

// The plainest possible shortest-swipes search, to hold the solver to: breadth first over
// (cell, dirty windows), every swipe played with Reach and SweptCells, the start window dirty
// like every other. Nothing of MoveGraph or the solver's bound is used.
int BreadthFirstPar(const FloorLayout& layout) {
    using State = std::pair<std::pair<int, int>, std::set<std::pair<int, int>>>;
    const OpenCells open = layout.grid.ToOpenCells();
    const GridBounds bounds = BoundsOfFloor(layout.number);
    std::set<std::pair<int, int>> dirty;
    for (GridCell window : layout.grid.Windows()) {
        dirty.insert({window.row, window.column});
    }
    const GridCell start = *StartWindow(layout.number);
    std::map<State, int> seen{{{{start.row, start.column}, dirty}, 0}};
    std::queue<State> todo;
    todo.push({{start.row, start.column}, dirty});
    while (!todo.empty()) {
        const State state = todo.front();
        todo.pop();
        const int depth = seen[state];
        for (SlideDirection swipe : SLIDE_DIRECTIONS) {
            const GridCell at{state.first.first, state.first.second};
            const int reach = Reach(open, bounds, at, swipe);
            std::set<std::pair<int, int>> left = state.second;
            for (GridCell swept : SweptCells(at, swipe, reach)) {
                left.erase({swept.row, swept.column});
            }
            if (left.empty()) {
                return depth + 1;
            }
            const GridCell end = SlideEnd(at, swipe, reach);
            State next{{end.row, end.column}, left};
            if (seen.emplace(next, depth + 1).second) {
                todo.push(next);
            }
        }
    }
    return -1;
}

struct KnownPar {
    std::string name;
    FloorLayout layout;
    int par;  // -1: cannot be finished

    friend void PrintTo(const KnownPar& c, std::ostream* out) { *out << c.name; }
};

class SolverOnHandMadeFloors : public ::testing::TestWithParam<KnownPar> {};

TEST_P(SolverOnHandMadeFloors, FindsTheParAndAWayThatFinishesTheFloor) {
    const KnownPar& c = GetParam();
    const FloorSolution solution = SolveFloor(MoveGraph(c.layout));
    if (c.par < 0) {
        EXPECT_EQ(solution.outcome, SolveOutcome::Unfinishable);
        return;
    }
    ASSERT_EQ(solution.outcome, SolveOutcome::Shortest);
    EXPECT_EQ(static_cast<int>(solution.swipes.size()), c.par);
    EXPECT_EQ(solution.lowerBound, c.par);
    EXPECT_EQ(ReplaySwipes(c.layout, solution.swipes).finishedAfter, c.par);
}

INSTANTIATE_TEST_SUITE_P(
    Floors, SolverOnHandMadeFloors,
    ::testing::Values(
        // Right, up, left: each swipe sweeps at most three cells, so two cannot do.
        KnownPar{"Snake", LayoutFromRows(1, {"ooo", "xxo", "ooo"}), 3},
        // Around the ring: three swipes sweep only six new windows of the seven.
        KnownPar{"Ring", LayoutFromRows(1, {"ooo", "oxo", "ooo"}), 4},
        // On an open 3 by 3 the cleaner only ever stops in corners: the middle stays dirty.
        KnownPar{"OpenSquareLeavesTheMiddle", LayoutFromRows(1, {"ooo", "ooo", "ooo"}), -1},
        // One window, the start: one swipe down sweeps it where the cleaner stands.
        KnownPar{"OnlyTheStart", LayoutFromRows(1, {"o.."}), 1},
        // Down and back up first, or (1,2) is lost; then both ends of the row.
        KnownPar{"DetourBeforeTheRow", LayoutFromRows(4, {"....", "oooo", ".o.."}), 4},
        KnownPar{"OnlyTheStartAboveRowOne", LayoutFromRows(4, {"....", ".o..", "...."}), 1}),
    [](const ::testing::TestParamInfo<KnownPar>& param) { return param.param.name; });

TEST(SolveFloor, AgreesWithAPlainBreadthFirstSearchOnRandomFloors) {
    // Floors 13 (4 by 4, start 1,2) and 100 (bound 50, start 2,4) with random blocked cells.
    FloorRandom random(2024);
    int finishable = 0;
    for (int sample = 0; sample < 150; ++sample) {
        const int floor = sample % 2 == 0 ? 13 : 100;
        const GridCell start = *StartWindow(floor);
        FloorLayout layout;
        layout.number = floor;
        layout.grid = FloorGrid(4, 4);
        for (int row = 1; row <= 4; ++row) {
            for (int column = 1; column <= 4; ++column) {
                const bool open = GridCell{row, column} == start || !random.Percent(30);
                layout.grid.Set({row, column}, open ? CellKind::Window : CellKind::Obstacle);
            }
        }
        const int expected = BreadthFirstPar(layout);
        const FloorSolution solution = SolveFloor(MoveGraph(layout));
        if (expected < 0) {
            EXPECT_EQ(solution.outcome, SolveOutcome::Unfinishable) << "sample " << sample;
            continue;
        }
        ++finishable;
        ASSERT_EQ(solution.outcome, SolveOutcome::Shortest) << "sample " << sample;
        EXPECT_EQ(static_cast<int>(solution.swipes.size()), expected) << "sample " << sample;
        EXPECT_EQ(ReplaySwipes(layout, solution.swipes).finishedAfter, expected);
    }
    EXPECT_GT(finishable, 30) << "the samples should hold enough finishable floors";
}

// A 6 by 6 floor whose par takes some searching.
FloorLayout SearchedFloor() {
    return LayoutFromRows(150, {"oxoo..", "ooooo.", "xxxooo", "oooxxo", "oooooo", "oo...."});
}

TEST(SolveFloor, OutOfRoomKeepsAVerifiedWayAndABoundBelowThePar) {
    const FloorLayout layout = SearchedFloor();
    const MoveGraph graph(layout);
    const FloorSolution full = SolveFloor(graph);
    ASSERT_EQ(full.outcome, SolveOutcome::Shortest);
    const FloorSolution cramped = SolveFloor(graph, SearchLimits{2});
    ASSERT_EQ(cramped.outcome, SolveOutcome::Solved);
    EXPECT_LE(cramped.lowerBound, static_cast<int>(full.swipes.size()));
    EXPECT_GE(cramped.lowerBound, LowerBoundFromStart(graph));
    EXPECT_GE(cramped.swipes.size(), full.swipes.size());
    EXPECT_EQ(ReplaySwipes(layout, cramped.swipes).finishedAfter,
              static_cast<int>(cramped.swipes.size()));
}

TEST(GreedyRoute, FinishesAStronglyConnectedFloorAndNeverBeatsThePar) {
    const FloorLayout layout = SearchedFloor();
    const MoveGraph graph(layout);
    ASSERT_TRUE(graph.StopsStronglyConnected());
    const auto greedy = GreedyRoute(graph);
    ASSERT_TRUE(greedy.has_value());
    EXPECT_EQ(ReplaySwipes(layout, *greedy).finishedAfter, static_cast<int>(greedy->size()));
    EXPECT_GE(greedy->size(), SolveFloor(graph).swipes.size());
}

}  // namespace
}  // namespace telvanor
