#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "levels/move_graph.h"
#include "rules/slide_rule.h"

namespace telvanor {

// How much memory a search may take by default: a floor of 50 x 50 windows stays well under a
// quarter of a gigabyte (the searches, the move graph and the rest of the process together)
// and a few seconds.
inline constexpr std::size_t SEARCH_BYTES = std::size_t{128} << 20;

// How much a search may store before it gives up: states, and the bytes they take with
// everything the search keeps for them. The shipped floors need far less; the limits keep a
// hand-made monster floor from eating the machine, and a search that reaches the byte bound
// says so (FloorSolution::outOfMemory, TrapReport::outOfMemory).
struct SearchLimits {
    std::size_t maxStates = std::numeric_limits<std::size_t>::max();
    std::size_t maxBytes = SEARCH_BYTES;
};

enum class SolveOutcome {
    Shortest,      // the swipes are a shortest way to finish: their count is the par
    Solved,        // the swipes finish the floor; a shorter way may exist, none below lowerBound
    Unfinishable,  // proven: no sequence of swipes finishes the floor
    GaveUp,        // no way found within the limits, none proven impossible
};

// What the solver found for one floor. The swipes are meant to be played from the start
// window with the game's slide rule; ReplaySwipes (replay.h) checks them on the grid itself.
struct FloorSolution {
    SolveOutcome outcome = SolveOutcome::GaveUp;
    std::vector<SlideDirection> swipes;
    int lowerBound = 0;  // no fewer swipes can finish the floor
    std::size_t statesStored = 0;
    bool outOfMemory = false;  // the exact search stopped at SearchLimits::maxBytes

    bool Finishable() const {
        return outcome == SolveOutcome::Shortest || outcome == SolveOutcome::Solved;
    }
};

// Finds a shortest swipe sequence that cleans every window: an A* search over (cleaner's
// window, clean windows), bounded from below by a set of dirty windows no two of which one
// move can both clean, and from above by a greedy route found first. When the search runs out
// of room it keeps the greedy route and the best bound it reached.
FloorSolution SolveFloor(const MoveGraph& graph, const SearchLimits& limits = {});

// The bound the search starts from: how many swipes the floor needs at least, counted
// without searching. 0 for a floor without a start window.
int LowerBoundFromStart(const MoveGraph& graph);

// Only the greedy route: repeatedly take the nearest move that cleans a dirty window. Cheap,
// and finishes every floor whose stops are strongly connected; nothing if it gets stuck.
std::optional<std::vector<SlideDirection>> GreedyRoute(const MoveGraph& graph);

}  // namespace telvanor
