#pragma once

#include <span>

#include "levels/floor_layout.h"
#include "rules/slide_rule.h"

namespace telvanor {

// The end of playing swipes on a floor, cell by cell with the slide rule and the cleaning
// sweeps, as the game plays them: the cleaner starts on the start window with every window
// dirty.
struct ReplayResult {
    GridCell position;
    int dirtyWindows = 0;
    int finishedAfter = 0;  // swipes played when the last window turned clean; 0 if never
};

// Plays every swipe, also after the floor is finished.
ReplayResult ReplaySwipes(const FloorLayout& layout, std::span<const SlideDirection> swipes);

}  // namespace telvanor
