/*
 * Checks the level catalogue against a separately written plan: which floors each building holds,
 * how they split into sections, what finishing a floor means, and where the epic detours branch
 * off and return. Regular floors run from 1 to 316 without gaps, while epic floors and buildings
 * have numbers from 1000 up and stay out of the building table. Several tests sweep ranges or walk
 * floor by floor, so that lookups, titles and tables must agree with one another and not only with
 * chosen samples.
 */
#include "rules/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace telvanor::catalogue {
namespace {

// The floor counts per building, as the level plan states them apart from the ranges. They
// do not grow steadily: building 13 is smaller than 12, and 19 to 21 are all twelve.
constexpr std::array<int, BUILDING_COUNT> FLOOR_COUNTS = {
    3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  9,  8,  9,  10, 10,
    10, 11, 12, 12, 12, 13, 14, 14, 14, 15, 16, 16, 17, 18, 18};

TEST(Catalogue, BuildingsHoldTheirFloorsInOneContiguousRun) {
    const auto buildings = Buildings();
    ASSERT_EQ(buildings.size(), static_cast<std::size_t>(BUILDING_COUNT));
    // The first floor the coming building must have. Building 1 holds 1 to 3, so building 2 must
    // start at 4; a gap or an overlap breaks the chain at once.
    int next = 1;
    int total = 0;
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        const Building& building = buildings[i];
        SCOPED_TRACE("building " + std::to_string(building.number));
        EXPECT_EQ(building.number, static_cast<int>(i) + 1);
        // Addresses are compared, so the lookup must return the very entry that Buildings() shows,
        // not a copy of it.
        EXPECT_EQ(FindBuilding(building.number), &building);
        EXPECT_EQ(building.firstFloor, next);
        EXPECT_EQ(building.lastFloor - building.firstFloor + 1, FLOOR_COUNTS[i]);
        total += FLOOR_COUNTS[i];
        next = building.lastFloor + 1;
        for (int floor = building.firstFloor; floor <= building.lastFloor; ++floor) {
            EXPECT_EQ(BuildingOfFloor(floor), building.number) << "floor " << floor;
            // Positions count from 1: floor 9 in building 3, which starts at floor 7, is in
            // position 3.
            EXPECT_EQ(PositionInBuilding(floor), floor - building.firstFloor + 1);
        }
    }
    EXPECT_EQ(total, 316);
    EXPECT_EQ(next - 1, LAST_FLOOR);
}

TEST(Catalogue, NumbersOutsideTheCatalogueBelongNowhere) {
    struct Case {
        int floor;
        int building;
    };
    // An epic floor does name its building, as 1001 names 1000, but it has no position and no
    // section. So a building other than 0 does not promise the other two answers.
    for (const Case& c : std::vector<Case>{{0, 0},
                                           {-1, 0},
                                           {317, 0},
                                           {1000, 0},
                                           {1001, 1000},
                                           {1002, 0},
                                           {2001, 2000},
                                           {3001, 3000},
                                           {4001, 4000},
                                           {5001, 0}}) {
        EXPECT_EQ(BuildingOfFloor(c.floor), c.building) << "floor " << c.floor;
        EXPECT_EQ(PositionInBuilding(c.floor), 0) << "floor " << c.floor;
        EXPECT_FALSE(SectionOf(c.floor).has_value()) << "floor " << c.floor;
    }
    // Epic buildings are absent from the table as well, so callers get a null pointer for 1000
    // just as for 0 or 32.
    for (int building : {0, 32, -1, 1000}) {
        EXPECT_EQ(FindBuilding(building), nullptr) << "building " << building;
    }
}

TEST(Catalogue, AllFloorsAreTheRegularFloorsThenTheEpicOnes) {
    std::vector<int> expected;
    for (int floor = 1; floor <= 316; ++floor) {
        expected.push_back(floor);
    }
    expected.insert(expected.end(), {1001, 2001, 3001, 4001});
    // The order counts too: the regular floors ascending, then the four epic ones.
    EXPECT_EQ(AllFloors(), expected);
    for (int floor : expected) {
        EXPECT_TRUE(IsFloor(floor)) << floor;
        // For a real floor exactly one of the two questions is true, with no number that is both
        // regular and epic.
        EXPECT_EQ(IsEpicFloor(floor), floor > 1000) << floor;
        EXPECT_EQ(IsRegularFloor(floor), floor <= 316) << floor;
    }
    for (int number : {0, -1, 317, 1000, 1002, 4002, 5001}) {
        EXPECT_FALSE(IsFloor(number)) << number;
    }
    // The sweep starts below zero and passes every floor number, so 1001 must not count as a
    // building, and neither may 5000.
    for (int building = -1; building <= 5000; ++building) {
        const bool epic =
            building == 1000 || building == 2000 || building == 3000 || building == 4000;
        EXPECT_EQ(IsEpicBuilding(building), epic) << building;
    }
}

// Walks the finished-floor kinds alone, floor by floor, so that both the milestone table and
// the way sections are read from it must agree with the level plan: sections of two or three
// floors, each ended by a milestone except the last one of a building, which ends at the
// building's last floor.
TEST(Catalogue, EverySectionHoldsTwoOrThreeFloors) {
    for (const Building& building : Buildings()) {
        SCOPED_TRACE("building " + std::to_string(building.number));
        std::vector<int> sectionSizes;
        // Moves on only when a section ends. In building 3 it is 7 until milestone 8 closes the
        // first section, then 9 until the building ends at 10.
        int sectionStart = building.firstFloor;
        for (int floor = building.firstFloor; floor <= building.lastFloor; ++floor) {
            const FinishedFloor finished = KindOfFinishedFloor(floor);
            const std::optional<Section> section = SectionOf(floor);
            // Stops the test here, since the section is dereferenced just below.
            ASSERT_TRUE(section.has_value()) << "floor " << floor;
            EXPECT_EQ(section->firstFloor, sectionStart) << "floor " << floor;
            if (finished.kind == FloorKind::Plain) {
                EXPECT_EQ(finished.title, "") << "floor " << floor;
                EXPECT_EQ(finished.sectionFirstFloor, 0) << "floor " << floor;
                // A plain floor lies inside a section, so the start stays and no size is recorded.
                continue;
            }
            EXPECT_EQ(section->lastFloor, floor);
            sectionSizes.push_back(floor - sectionStart + 1);
            // The building's end takes precedence over a milestone: the last floor closes its
            // section but carries the building's title, not a range of floors.
            if (floor == building.lastFloor) {
                EXPECT_EQ(finished.kind, FloorKind::BuildingEnd) << "floor " << floor;
                EXPECT_EQ(finished.title, building.title) << "floor " << floor;
            } else {
                EXPECT_EQ(finished.kind, FloorKind::Milestone) << "floor " << floor;
                EXPECT_EQ(finished.sectionFirstFloor, sectionStart) << "floor " << floor;
                EXPECT_EQ(finished.title,
                          "Floors " + std::to_string(sectionStart) + "-" + std::to_string(floor));
            }
            sectionStart = floor + 1;
        }
        // If the last floor came back as plain, the start would still point at the open section
        // and this would fail.
        EXPECT_EQ(sectionStart, building.lastFloor + 1) << "the building ends mid-section";
        // Each milestone closes one section and the building's end closes one more: building 3 has
        // a milestone at 8 and two sections, 7-8 and 9-10.
        EXPECT_EQ(sectionSizes.size(), building.milestones.size() + 1);
        for (int size : sectionSizes) {
            EXPECT_TRUE(size == 2 || size == 3) << "a section of " << size << " floors";
        }
        if (building.number <= 2) {
            EXPECT_EQ(sectionSizes, std::vector<int>{3}) << "one section of three floors";
        }
    }
}

TEST(Catalogue, FinishedFloorKindsAndTitles) {
    struct Case {
        int floor;
        FloorKind kind;
        // Set only for a milestone; a building end leaves it at 0 although it closes a section
        // too.
        int sectionFirstFloor;
        std::string title;
    };
    const std::vector<Case> cases = {
        {1, FloorKind::Plain, 0, ""},
        {2, FloorKind::Plain, 0, ""},
        {3, FloorKind::BuildingEnd, 0, "Building 1"},
        {4, FloorKind::Plain, 0, ""},
        {6, FloorKind::BuildingEnd, 0, "Building 2"},
        {7, FloorKind::Plain, 0, ""},
        {8, FloorKind::Milestone, 7, "Floors 7-8"},
        {10, FloorKind::BuildingEnd, 0, "Epic Building"},
        {14, FloorKind::BuildingEnd, 0, "Building 4"},
        {24, FloorKind::BuildingEnd, 0, "Epic Building"},
        {37, FloorKind::Plain, 0, ""},
        {38, FloorKind::Milestone, 37, "Floors 37-38"},
        {41, FloorKind::Milestone, 39, "Floors 39-41"},
        {43, FloorKind::BuildingEnd, 0, "Epic Building"},
        {48, FloorKind::Milestone, 46, "Floors 46-48"},
        {67, FloorKind::BuildingEnd, 0, "Epic Building"},
        {313, FloorKind::Milestone, 311, "Floors 311-313"},
        {315, FloorKind::Plain, 0, ""},
        {316, FloorKind::BuildingEnd, 0, "Building 31"},
        {1001, FloorKind::Epic, 0, "Epic Building"},
        {2001, FloorKind::Epic, 0, "Epic Building"},
        {3001, FloorKind::Epic, 0, "Epic Building"},
        {4001, FloorKind::Epic, 0, "Epic Building"},
        // The finish path may be handed any stored number; anything else is a plain floor.
        {0, FloorKind::Plain, 0, ""},
        {-5, FloorKind::Plain, 0, ""},
        {317, FloorKind::Plain, 0, ""},
        {1000, FloorKind::Plain, 0, ""},
        {1002, FloorKind::Plain, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor));
        const FinishedFloor finished = KindOfFinishedFloor(c.floor);
        // Kind and title have to be checked separately: floors 10 and 1001 are both titled "Epic
        // Building", yet one is a building end and the other an epic floor.
        EXPECT_EQ(finished.kind, c.kind);
        EXPECT_EQ(finished.sectionFirstFloor, c.sectionFirstFloor);
        EXPECT_EQ(finished.title, c.title);
    }
}

TEST(Catalogue, BuildingsThatUnlockAnEpicBuildingAreTitledEpicBuilding) {
    const std::set<int> unlocking = {3, 6, 9, 12};
    for (const Building& building : Buildings()) {
        // The title announces what the finished building opens, so building 3 loses its own number
        // while building 4 keeps it.
        const std::string expected = unlocking.contains(building.number)
                                         ? "Epic Building"
                                         : "Building " + std::to_string(building.number);
        EXPECT_EQ(building.title, expected) << "building " << building.number;
    }
}

TEST(Catalogue, EpicDetoursLeadFromOneBuildingToTheNext) {
    // One way through a detour: building 3 ends at floor 10, play enters at 11 and goes to floor
    // 1001 in building 1000, then resumes at 11 in building 4. Entry and resume floor are equal in
    // each row, so that number alone does not tell whether the detour has been played.
    struct Row {
        int building;
        int floor;
        int unlockedBy;
        int unlockingFloor;  // the building-end floor of unlockedBy
        int enteredAt;
        int resumeBuilding;
        int resumeFloor;
    };
    const std::vector<Row> rows = {
        {1000, 1001, 3, 10, 11, 4, 11},
        {2000, 2001, 6, 24, 25, 7, 25},
        {3000, 3001, 9, 43, 44, 10, 44},
        {4000, 4001, 12, 67, 68, 13, 68},
    };
    // The loop below indexes both lists side by side, so a different length must end the test
    // first, and the detours must come in the order of the rows.
    ASSERT_EQ(EpicDetours().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("epic building " + std::to_string(row.building));
        const EpicDetour& detour = EpicDetours()[i];
        EXPECT_EQ(detour.building, row.building);
        EXPECT_EQ(detour.floor, row.floor);
        EXPECT_EQ(detour.unlockedByBuilding, row.unlockedBy);
        EXPECT_EQ(detour.enteredAtFloor, row.enteredAt);
        EXPECT_EQ(detour.resumeBuilding, row.resumeBuilding);
        EXPECT_EQ(detour.resumeFloor, row.resumeFloor);

        // Ties the detour table to the building table: a shift in floor counts that reached only
        // one of them would show here. The lookup is dereferenced directly, which relies on these
        // numbers being regular buildings.
        EXPECT_EQ(FindBuilding(row.unlockedBy)->lastFloor, row.unlockingFloor);
        EXPECT_EQ(FindBuilding(row.resumeBuilding)->firstFloor, row.resumeFloor);
        EXPECT_EQ(BuildingOfFloor(row.floor), row.building);

        EXPECT_EQ(DetourUnlockedBy(row.unlockedBy), &detour);
        // Finishing the unlocking floor leaves "currentFloor" one past it, where Next enters.
        EXPECT_EQ(DetourEnteredAt(row.unlockingFloor + 1), &detour);
        // Like entry, the return is looked up by the number one past the finished floor, so 1002
        // finds the detour of floor 1001.
        EXPECT_EQ(DetourFinishedAt(row.floor + 1), &detour);
    }
}

TEST(Catalogue, DetourLookupsMissOtherNumbers) {
    // Buildings are looked up by the one that unlocks the detour, so even the epic building's own
    // number, 1000, finds nothing.
    for (int building : {0, 1, 2, 4, 13, 31, 1000}) {
        EXPECT_EQ(DetourUnlockedBy(building), nullptr) << "building " << building;
    }
    // Only the first floors after buildings 3, 6, 9 and 12 enter a detour; the floor that
    // unlocks it and the return from it do not.
    for (int floor : {0, 1, 4, 10, 12, 15, 24, 69, 1001, 1002, 2002, 317}) {
        EXPECT_EQ(DetourEnteredAt(floor), nullptr) << "floor " << floor;
    }
    // The epic floor itself, 1001, misses because it is not finished yet, and so does 11, where
    // play resumes.
    for (int floor : {0, 11, 1000, 1001, 1003, 2001, 5002, 317}) {
        EXPECT_EQ(DetourFinishedAt(floor), nullptr) << "floor " << floor;
    }
}

TEST(Catalogue, NextReturnsHomeAtTheStartOfABuildingWithoutDetour) {
    // The first floors of buildings 2 to 31, without 11, 25, 44 and 68, where a detour comes
    // first, and with 317, one past the last floor. Floor 1 is missing because no building is
    // finished before it.
    const std::set<int> home = {4,   7,   15,  20,  31,  37,  51,  59,  76,
                                85,  95,  105, 115, 126, 138, 150, 162, 175,
                                189, 203, 217, 232, 248, 264, 281, 299, 317};
    // The range runs past the numbers that follow the epic floors, such as 1002 and 4002, which
    // must not lead home.
    for (int floor = -2; floor <= 5002; ++floor) {
        EXPECT_EQ(NextReturnsHome(floor), home.contains(floor)) << "floor " << floor;
    }
}

TEST(Catalogue, SceneNames) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    // The names are plain joins of prefix and number, with no range check: 0 and -3 still give a
    // name, so having one does not mean the floor exists. The comma in window names keeps pairs
    // with two-digit numbers apart.
    const std::vector<Case> cases = {
        {FloorObjectName(1), "floor1"},
        {FloorObjectName(12), "floor12"},
        {FloorObjectName(316), "floor316"},
        {FloorObjectName(1001), "floor1001"},
        {FloorObjectName(0), "floor0"},
        {FloorObjectName(-3), "floor-3"},
        {WindowName(2, 3), "2,3"},
        {WindowName(10, 1), "10,1"},
        {WindowName(1, 12), "1,12"},
        {WindowName(-1, 0), "-1,0"},
        {BuildingObjectName(4), "building4"},
        {BuildingObjectName(31), "building31"},
        {BuildingObjectName(1000), "building1000"},
        {BuildingObjectName(-2), "building-2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

}  // namespace
}  // namespace telvanor::catalogue
