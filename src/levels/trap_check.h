#pragma once

#include <cstddef>
#include <vector>

#include "levels/move_graph.h"
#include "levels/solver.h"
#include "rules/slide_rule.h"

namespace telvanor {

// A trap is a state of play (the cleaner's window and the set of clean windows) that the
// player can reach from the start and from which no swipes finish the floor. The game has no
// undo, so a floor must have none; one that cannot be finished at all is trapped at its start.
//
// Cleaning only ever adds windows, so a stop from which some window can no longer be reached is
// harmless when every way there cleans that window first. The check therefore reasons about
// states, not stops: first the quick sufficient rule that every stop reachable from the start
// leads back to the start (the stops form one strongly connected graph) and every window lies
// on a move between them; failing that, a search of every reachable state.
enum class TrapVerdict {
    TrapFree,  // proven: every reachable state can still be finished
    Trapped,   // a reachable state that cannot be finished, with the swipes that reach it
    Unproven,  // the search of every state ran out of room
};

enum class TrapProof {
    None,
    StronglyConnected,  // the quick rule holds
    EveryState,         // every reachable state was searched
};

struct TrapReport {
    TrapVerdict verdict = TrapVerdict::Unproven;
    TrapProof proof = TrapProof::None;
    std::vector<SlideDirection> swipesIntoTrap;  // when trapped; empty: trapped at the start
    std::size_t statesSearched = 0;
    bool outOfMemory = false;  // unproven because the search reached SearchLimits::maxBytes
};

TrapReport CheckTraps(const MoveGraph& graph, const SearchLimits& limits = {});

}  // namespace telvanor
