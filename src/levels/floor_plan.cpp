#include "levels/floor_plan.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "rules/catalogue.h"
#include "rules/slide_rule.h"
#include "rules/start_windows.h"

namespace telvanor {

namespace {

// The par the floors of each regular building centre on, buildings 1 to 31. Within a building
// the aim climbs from one below to one above, so a building ends on its hardest floor and the
// next one opens a little easier.
constexpr int BUILDING_PAR[] = {4,  5,  5,  6,  6,  7,  7,  8,  9,  9,  10, 11, 11, 12, 12, 13,
                                13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 20, 21, 22, 23};
static_assert(std::size(BUILDING_PAR) == catalogue::BUILDING_COUNT);

// Floors whose bounds sit far beyond the grid: sizes that grow through the buildings.
struct OpenSizeRun {
    int lastFloor;
    std::vector<GridSize> sizes;
};

const std::vector<OpenSizeRun>& OpenSizeRuns() {
    static const std::vector<OpenSizeRun> runs = {
        {125, {{6, 6}}},
        {161, {{6, 6}, {6, 7}, {7, 6}}},
        {202, {{6, 7}, {7, 6}, {7, 7}}},
        {247, {{7, 7}, {7, 8}, {8, 7}}},
        {catalogue::LAST_FLOOR, {{7, 8}, {8, 7}, {8, 8}}},
    };
    return runs;
}

std::vector<GridSize> SizesOfRegularFloor(int floor) {
    const GridBounds bounds = BoundsOfFloor(floor);
    if (bounds.topRow != OPEN_BOUND) {
        return {{bounds.topRow, bounds.rightColumn}};
    }
    const GridCell start = *StartWindow(floor);
    for (const OpenSizeRun& run : OpenSizeRuns()) {
        if (floor <= run.lastFloor) {
            std::vector<GridSize> sizes;
            std::copy_if(run.sizes.begin(), run.sizes.end(), std::back_inserter(sizes),
                         [&](GridSize size) {
                             return size.rows >= start.row && size.columns >= start.column;
                         });
            return sizes;
        }
    }
    return {};
}

// Where in its building a floor stands: -1 for the first floor, +1 for the last.
int RampOf(int floor) {
    const catalogue::Building& building =
        *catalogue::FindBuilding(catalogue::BuildingOfFloor(floor));
    const int span = building.lastFloor - building.firstFloor;
    const int at = floor - building.firstFloor;
    // Rounded to the nearest of -1, 0, +1.
    return (4 * at + span) / (2 * span) - 1;
}

FloorPlan PlanOfRegularFloor(int floor) {
    FloorPlan plan;
    plan.sizes = SizesOfRegularFloor(floor);
    const int building = catalogue::BuildingOfFloor(floor);
    plan.targetPar = BUILDING_PAR[building - 1] + RampOf(floor);
    // Past the first building no floor falls to one or two swipes.
    plan.minPar = building == 1 ? 2 : 3;
    return plan;
}

FloorPlan PlanOfEpicFloor(int floor) {
    FloorPlan plan;
    plan.mirrored = true;
    plan.parSlack = 3;
    plan.minBlockedPercent = 12;
    plan.maxBlockedPercent = 24;
    switch (floor) {
        case 1001:
            plan.sizes = {{8, 8}};
            plan.targetPar = 18;
            break;
        case 2001:
            plan.sizes = {{9, 9}};
            plan.targetPar = 22;
            break;
        case 4001:
            plan.sizes = {{10, 10}};
            plan.targetPar = 26;
            break;
        default:
            // 3001, the tower: its start window "28,17" is its top right corner.
            plan.sizes = {{28, 17}};
            plan.minWindowPercent = 70;
            break;
    }
    return plan;
}

}  // namespace

FloorPlan PlanOfFloor(int floor) {
    return catalogue::IsEpicFloor(floor) ? PlanOfEpicFloor(floor) : PlanOfRegularFloor(floor);
}

}  // namespace telvanor
