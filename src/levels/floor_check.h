#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "levels/floor_layout.h"
#include "levels/solver.h"
#include "levels/trap_check.h"

namespace telvanor {

// What `telvanor levels check` finds on one floor: its size, its shortest swipes (or, where
// the search runs out of room, a verified way and a bound), whether it is free of traps, and
// every reason it fails. A regular floor passes only with a proven par; an epic floor passes
// with any verified way through.
struct FloorCheck {
    int number = 0;
    int rows = 0;
    int columns = 0;
    int windows = 0;
    FloorSolution solution;
    TrapReport traps;
    std::vector<std::string> problems;
    // Whether a proof the floor needs stopped at the search's memory bound: the floor is too
    // large to check, which the check reports as bad input rather than a failed floor.
    bool tooLarge = false;

    bool Passed() const { return problems.empty(); }
};

// The epic floors are too large for a proof of their par; their search stops here and keeps
// its bound. The generator searches them with the same limit, so the check finds what it did.
inline constexpr std::size_t EPIC_SEARCH_STATES = 50'000;

// How far the check searches a floor: the epic floors as above, the rest with the default.
SearchLimits CheckLimitsOf(int floor);

FloorCheck CheckFloor(const FloorLayout& layout);
FloorCheck CheckFloor(const FloorLayout& layout, const SearchLimits& limits);

// "128 MiB": a search's memory bound as the check's messages write it.
std::string MemoryText(std::size_t bytes);

// A swipe as the check and the ways file write it: U, D, L or R; and back.
char SwipeLetter(SlideDirection swipe);
std::optional<SlideDirection> SwipeOfLetter(char letter);

// "U R R D": how the check and the solve command write swipes.
std::string SwipesText(const std::vector<SlideDirection>& swipes);

}  // namespace telvanor
