#pragma once

#include <vector>

namespace telvanor {

// A grid size the generator may give a floor.
struct GridSize {
    int rows;
    int columns;
};

// What the generator aims for on one floor: the sizes it may take, how many of its cells must
// be windows, the par it aims at and how far off that may be, and how thickly it sows blocked
// cells. Read together over all floors, the plans are the game's difficulty curve.
struct FloorPlan {
    std::vector<GridSize> sizes;  // each holds the floor's start window
    int minWindowPercent = 60;    // of the grid's cells
    int targetPar = 0;            // 0: no target (the search cannot prove a par there)
    int parSlack = 1;
    int minPar = 1;
    int minBlockedPercent = 15;
    int maxBlockedPercent = 30;
    bool mirrored = false;  // a showpiece: blocked cells mirrored left to right
};

// The plan of a regular or epic floor; precondition: the floor is one of the game's.
FloorPlan PlanOfFloor(int floor);

}  // namespace telvanor
