#include "rules/play_route.h"

#include <gtest/gtest.h>

#include <string>

namespace telvanor {
namespace {

TEST(PlayRoute, TheCranePartsGoOnAnEpicBuildingAndComeBackWhenPlayLeavesIt) {
    struct Case {
        int building;
        CraneParts onTravel;
        CraneParts onLeaving;
    };
    const Case cases[] = {
        {1, CraneParts::Unchanged, CraneParts::Unchanged},
        {31, CraneParts::Unchanged, CraneParts::Unchanged},
        {32, CraneParts::Unchanged, CraneParts::Unchanged},
        {1000, CraneParts::Hidden, CraneParts::Shown},
        {4000, CraneParts::Hidden, CraneParts::Shown},
        {1001, CraneParts::Unchanged, CraneParts::Unchanged},  // a floor's number, no building
        {0, CraneParts::Unchanged, CraneParts::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("building " + std::to_string(c.building));
        EXPECT_EQ(CranePartsOnTravel(c.building), c.onTravel);
        EXPECT_EQ(CranePartsOnLeaving(c.building), c.onLeaving);
    }
}

TEST(PlayRoute, PlayCapsToTheLastFloorAndResumesAfterAFinishedEpicFloor) {
    struct Case {
        int floor;
        int building;
        PlayStart start;
    };
    const Case cases[] = {
        // Played as stored.
        {1, 1, {}},
        {12, 4, {}},
        {315, 31, {}},
        {0, 1, {}},
        {-3, 1, {}},
        {1001, 1000, {}},  // an epic floor not yet finished
        {4001, 4000, {}},
        // From the last floor on: the last floor, in its building.
        {316, 31, {true, 316, 31, CraneParts::Unchanged}},
        {317, 32, {true, 316, 31, CraneParts::Unchanged}},
        {400, 32, {true, 316, 31, CraneParts::Unchanged}},
        {316, 1000, {true, 316, 31, CraneParts::Shown}},  // from an epic building
        // Closed on a finished epic floor's dialog: on where Next would have gone.
        {1002, 1000, {true, 11, 4, CraneParts::Shown}},
        {2002, 2000, {true, 25, 7, CraneParts::Shown}},
        {3002, 3000, {true, 44, 10, CraneParts::Shown}},
        {4002, 4000, {true, 68, 13, CraneParts::Shown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor) + ", building " +
                     std::to_string(c.building));
        const PlayStart start = PlayRule(c.floor, c.building);
        EXPECT_EQ(start.movesPlay, c.start.movesPlay);
        EXPECT_EQ(start.floor, c.start.floor);
        EXPECT_EQ(start.building, c.start.building);
        EXPECT_EQ(start.craneParts, c.start.craneParts);
    }
}

TEST(PlayRoute, TheFinishedGameShowsTheLastBuilding) {
    const int cases[][2] = {{1, 1}, {31, 31}, {32, 31}, {33, 33}, {1000, 1000}, {0, 0}};
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(BuildingOnShow(stored), shown) << stored;
    }
}

TEST(PlayRoute, PlayThatLeavesTheBuildingOnShowChangesBuilding) {
    struct Case {
        int floor;
        int building;
        bool changesBuilding;
    };
    const Case cases[] = {
        {5, 2, false},      {1001, 1000, false},
        {316, 31, false},  // the stored floor played as it is: windows cleaned on it stay counted
        {317, 32, false},  // the finished game already shows building 31
        {400, 32, false},   {316, 1000, true},
        {400, 4000, true},  {1002, 1000, true},
        {2002, 2000, true}, {3002, 3000, true},
        {4002, 4000, true}, {1002, 4, false},  // already stored as the building Play goes to
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayRule(c.floor, c.building).changesBuilding, c.changesBuilding)
            << "floor " << c.floor << ", building " << c.building;
    }
}

TEST(PlayRoute, NextGoesOnInTheBuildingHomeAtANewOneAndIntoAndOutOfTheDetours) {
    struct Case {
        int floor;  // "currentFloor" after the finish
        NextStep step;
    };
    const Case cases[] = {
        {2, {NextGoes::NextFloor}},
        {3, {NextGoes::NextFloor}},
        {12, {NextGoes::NextFloor}},
        {316, {NextGoes::NextFloor}},
        // The first floor of a new building, and the end of the game.
        {4, {NextGoes::HomeScreen}},
        {7, {NextGoes::HomeScreen}},
        {299, {NextGoes::HomeScreen}},
        {317, {NextGoes::HomeScreen}},
        // After building 3, 6, 9 and 12 the detour comes first.
        {11, {NextGoes::IntoDetour, 1001, 1000, true, CraneParts::Unchanged}},
        {25, {NextGoes::IntoDetour, 2001, 2000, true, CraneParts::Unchanged}},
        {44, {NextGoes::IntoDetour, 3001, 3000, true, CraneParts::Unchanged}},
        {68, {NextGoes::IntoDetour, 4001, 4000, true, CraneParts::Unchanged}},
        {1002, {NextGoes::OutOfDetour, 11, 4, false, CraneParts::Shown}},
        {2002, {NextGoes::OutOfDetour, 25, 7, false, CraneParts::Shown}},
        {3002, {NextGoes::OutOfDetour, 44, 10, false, CraneParts::Shown}},
        {4002, {NextGoes::OutOfDetour, 68, 13, false, CraneParts::Shown}},
        // An epic floor not finished: nothing to go to.
        {1001, {NextGoes::Nowhere}},
        // Building 1's first floor is where the game starts, never where Next arrives home.
        {1, {NextGoes::NextFloor}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor));
        const NextStep step = NextRule(c.floor);
        EXPECT_EQ(step.goes, c.step.goes);
        EXPECT_EQ(step.floor, c.step.floor);
        EXPECT_EQ(step.building, c.step.building);
        EXPECT_EQ(step.hidesProgressBar, c.step.hidesProgressBar);
        EXPECT_EQ(step.craneParts, c.step.craneParts);
    }
}

}  // namespace
}  // namespace telvanor
