#include "sim/autopilot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data_files.h"
#include "levels/ways_file.h"
#include "sim/sim_session.h"

namespace telvanor {
namespace {

constexpr SlideDirection U = SlideDirection::Up;
constexpr SlideDirection L = SlideDirection::Left;
constexpr SlideDirection R = SlideDirection::Right;

// The first building's floors as shipped; floor 1's par is 3 (R U L).
SimOptions FirstBuilding() {
    SimOptions options;
    for (int floor = 1; floor <= 3; ++floor) {
        options.floors.emplace(floor, ShippedFloorLayouts().at(floor));
    }
    options.now = 1709294400;
    return options;
}

TEST(AutopilotTest, PlaysAKnownWayOnlyWhereItFitsTheFloor) {
    const FloorLayout& first = ShippedFloorLayouts().at(1);
    FloorLayout other = first;
    other.grid.Set({2, 1}, CellKind::Wall);  // a prop turned bare wall: the same floor in play
    struct Case {
        std::string name;
        std::vector<FloorWay> ways;
        int swipes;
    };
    const Case cases[] = {
        {"no known way: the solver's", {}, 3},
        // Longer than the par, so that it shows which way was played.
        {"a way that fits", {WayFor(first, {R, L, R, U, L})}, 5},
        {"a way found for another layout", {WayFor(other, {R, L, R, U, L})}, 3},
        {"a way that does not finish the floor", {WayFor(first, {R, U})}, 3},
    };
    for (const Case& c : cases) {
        SimOptions options = FirstBuilding();
        for (const FloorWay& way : c.ways) {
            options.ways.emplace(way.number, way);
        }
        SimSession session(options);
        AutoplayOptions one;
        one.throughFloor = 1;
        const AutoplayResult result = Autoplay(session, one);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.message;
        EXPECT_EQ(result.swipes, c.swipes) << c.name;
    }
}

// A store saved on a finished epic floor's dialog ("currentFloor" 1002 to 4002): Play goes on
// at the first floor of the building after the detour, and so does the autopilot.
TEST(AutopilotTest, GoesOnAfterAnEpicFloorFinishedBeforeNext) {
    struct Case {
        int savedFloor;
        int epicBuilding;
        int resumeFloor;
    };
    const Case cases[] = {{1002, 1000, 11}, {2002, 2000, 25}, {3002, 3000, 44}, {4002, 4000, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedFloor);
        SimOptions options;
        options.floors.emplace(c.resumeFloor, ShippedFloorLayouts().at(c.resumeFloor));
        options.now = 1709294400;
        options.prefs = {{"currentFloor", c.savedFloor}, {"currentBuilding", c.epicBuilding}};
        SimSession session(options);
        AutoplayOptions one;
        one.throughFloor = c.resumeFloor;
        const AutoplayResult result = Autoplay(session, one);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.floorsPlayed, std::vector<int>{c.resumeFloor});
    }
}

}  // namespace
}  // namespace telvanor
