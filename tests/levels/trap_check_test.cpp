#include "levels/trap_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "floor_text.h"
#include "levels/move_graph.h"
#include "levels/replay.h"
#include "levels/solver.h"

namespace telvanor {
namespace {

using testing::LayoutFromRows;

// Floor 4 starts at 2,2. Down and back up is the only way to the window below the start;
// a first swipe left or right slides the cleaner to an end of the row, from which the start
// and the window below it are out of reach for good.
const FloorLayout TRAP_FLOOR = LayoutFromRows(4, {"....", "oooo", ".o.."});

TEST(CheckTraps, FindsTheTrapOfAFinishableFloorAndTheSwipesIntoIt) {
    const MoveGraph graph(TRAP_FLOOR);
    ASSERT_TRUE(SolveFloor(graph).Finishable());
    const TrapReport report = CheckTraps(graph);
    EXPECT_EQ(report.verdict, TrapVerdict::Trapped);
    EXPECT_EQ(report.swipesIntoTrap, std::vector<SlideDirection>{SlideDirection::Left});
    const ReplayResult trapped = ReplaySwipes(TRAP_FLOOR, report.swipesIntoTrap);
    EXPECT_EQ(trapped.position, (GridCell{2, 1}));
    EXPECT_EQ(trapped.dirtyWindows, 3) << "the window below the start among them";
}

TEST(CheckTraps, AFloorThatCannotBeFinishedIsTrappedAtTheStart) {
    const TrapReport report = CheckTraps(MoveGraph(LayoutFromRows(1, {"ooo", "ooo", "ooo"})));
    EXPECT_EQ(report.verdict, TrapVerdict::Trapped);
    EXPECT_TRUE(report.swipesIntoTrap.empty());
}

TEST(CheckTraps, StronglyConnectedStopsNeedNoSearch) {
    const TrapReport report = CheckTraps(MoveGraph(LayoutFromRows(1, {"ooo", "oxo", "ooo"})));
    EXPECT_EQ(report.verdict, TrapVerdict::TrapFree);
    EXPECT_EQ(report.proof, TrapProof::StronglyConnected);
    EXPECT_EQ(report.statesSearched, 0U);
}

TEST(CheckTraps, AOneWayStopIsNoTrapWhenEveryWayThereCleansWhatItCutsOff) {
    // From the start 2,2 a swipe down reaches 1,2, from which the start cannot be reached
    // again; the floor is still free of traps, which only a search of the states shows.
    const FloorLayout layout = LayoutFromRows(4, {"....", "ooo.", "ooo."});
    const MoveGraph graph(layout);
    ASSERT_FALSE(graph.StopsStronglyConnected());
    const TrapReport report = CheckTraps(graph);
    EXPECT_EQ(report.verdict, TrapVerdict::TrapFree);
    EXPECT_EQ(report.proof, TrapProof::EveryState);
    EXPECT_GT(report.statesSearched, 1U);
}

TEST(CheckTraps, RunningOutOfRoomProvesNothing) {
    const TrapReport report = CheckTraps(MoveGraph(TRAP_FLOOR), SearchLimits{1});
    EXPECT_EQ(report.verdict, TrapVerdict::Unproven);
}

}  // namespace
}  // namespace telvanor
