/*
 * Keeps the fixed floor and building tables and answers questions about a floor or building number
 * from them. Checks at compile time hold the tables to the shape that the lookups take for granted
 * when they index and search. Building, position and section of a regular floor all start from
 * BuildingHolding, and KindOfFinishedFloor turns the section into a kind and title. Epic floors
 * and buildings lie outside that numbering and are found through FindDetour, with a different
 * condition for each question. Nothing here changes at run time, so calls may come in any order.
 */
#include "rules/catalogue.h"

#include <algorithm>
#include <array>

namespace telvanor::catalogue {
namespace {

// Finishing building 3, 6, 9 or 12 announces the epic building it unlocks rather than its
// own number, and the epic floors share the same title.
constexpr std::string_view EPIC_TITLE = "Epic Building";

// Milestone floors per building, ascending; buildings 1 and 2 are a single section.
constexpr int MILESTONES_3[] = {8};
constexpr int MILESTONES_4[] = {12};
constexpr int MILESTONES_5[] = {17};
constexpr int MILESTONES_6[] = {22};
constexpr int MILESTONES_7[] = {27};
constexpr int MILESTONES_8[] = {33};
constexpr int MILESTONES_9[] = {38, 41};
constexpr int MILESTONES_10[] = {45, 48};
constexpr int MILESTONES_11[] = {53, 55};
constexpr int MILESTONES_12[] = {61, 63, 65};
constexpr int MILESTONES_13[] = {69, 72};
constexpr int MILESTONES_14[] = {78, 81};
constexpr int MILESTONES_15[] = {86, 89, 91};
constexpr int MILESTONES_16[] = {96, 99, 102};
constexpr int MILESTONES_17[] = {106, 109, 112};
constexpr int MILESTONES_18[] = {116, 119, 122};
constexpr int MILESTONES_19[] = {127, 130, 133, 135};
constexpr int MILESTONES_20[] = {139, 142, 145, 147};
constexpr int MILESTONES_21[] = {151, 154, 156, 159};
constexpr int MILESTONES_22[] = {164, 166, 169, 172};
constexpr int MILESTONES_23[] = {177, 179, 181, 184, 186};
constexpr int MILESTONES_24[] = {191, 194, 197, 199};
constexpr int MILESTONES_25[] = {204, 207, 210, 212, 214};
constexpr int MILESTONES_26[] = {219, 222, 224, 226, 228};
constexpr int MILESTONES_27[] = {234, 236, 239, 242, 244};
constexpr int MILESTONES_28[] = {250, 252, 255, 257, 260};
constexpr int MILESTONES_29[] = {266, 268, 270, 273, 275, 278};
constexpr int MILESTONES_30[] = {283, 286, 288, 291, 293, 296};
constexpr int MILESTONES_31[] = {300, 302, 304, 306, 308, 310, 313};

// Row i holds building i + 1. The milestones split a row into sections: 61, 63 and 65 cut building
// 12 into 59-61, 62-63, 64-65 and 66-67.
constexpr std::array<Building, BUILDING_COUNT> BUILDINGS{{
    {1, 1, 3, {}, "Building 1"},
    {2, 4, 6, {}, "Building 2"},
    {3, 7, 10, MILESTONES_3, EPIC_TITLE},
    {4, 11, 14, MILESTONES_4, "Building 4"},
    {5, 15, 19, MILESTONES_5, "Building 5"},
    {6, 20, 24, MILESTONES_6, EPIC_TITLE},
    {7, 25, 30, MILESTONES_7, "Building 7"},
    {8, 31, 36, MILESTONES_8, "Building 8"},
    {9, 37, 43, MILESTONES_9, EPIC_TITLE},
    {10, 44, 50, MILESTONES_10, "Building 10"},
    {11, 51, 58, MILESTONES_11, "Building 11"},
    {12, 59, 67, MILESTONES_12, EPIC_TITLE},
    {13, 68, 75, MILESTONES_13, "Building 13"},
    {14, 76, 84, MILESTONES_14, "Building 14"},
    {15, 85, 94, MILESTONES_15, "Building 15"},
    {16, 95, 104, MILESTONES_16, "Building 16"},
    {17, 105, 114, MILESTONES_17, "Building 17"},
    {18, 115, 125, MILESTONES_18, "Building 18"},
    {19, 126, 137, MILESTONES_19, "Building 19"},
    {20, 138, 149, MILESTONES_20, "Building 20"},
    {21, 150, 161, MILESTONES_21, "Building 21"},
    {22, 162, 174, MILESTONES_22, "Building 22"},
    {23, 175, 188, MILESTONES_23, "Building 23"},
    {24, 189, 202, MILESTONES_24, "Building 24"},
    {25, 203, 216, MILESTONES_25, "Building 25"},
    {26, 217, 231, MILESTONES_26, "Building 26"},
    {27, 232, 247, MILESTONES_27, "Building 27"},
    {28, 248, 263, MILESTONES_28, "Building 28"},
    {29, 264, 280, MILESTONES_29, "Building 29"},
    {30, 281, 298, MILESTONES_30, "Building 30"},
    {31, 299, 316, MILESTONES_31, "Building 31"},
}};

// In the first row, building 3 ends at floor 10, so "currentFloor" 11 enters floor 1001, and play
// resumes at that same floor 11 in building 4.
constexpr std::array<EpicDetour, 4> EPIC_DETOURS{{
    {1000, 1001, 3, 11, 4, 11},
    {2000, 2001, 6, 25, 7, 25},
    {3000, 3001, 9, 44, 10, 44},
    {4000, 4001, 12, 68, 13, 68},
}};

// The lookups below rely on these properties of the tables, so a slip in them fails the
// build rather than a game.

constexpr bool BuildingsNumberedInOrder() {
    // FindBuilding turns a number straight into an index, so a row out of place would hand back
    // another building.
    for (std::size_t i = 0; i < BUILDINGS.size(); ++i) {
        if (BUILDINGS[i].number != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}

constexpr bool FloorsContiguous() {
    int next = FIRST_FLOOR;
    for (const Building& building : BUILDINGS) {
        // BuildingHolding compares only last floors, so a gap or overlap would credit floors to
        // the wrong building. Building 3 ends at 10, so building 4 has to start at 11.
        if (building.firstFloor != next || building.lastFloor < building.firstFloor) {
            return false;
        }
        next = building.lastFloor + 1;
    }
    // Catches a table that ends before or after LAST_FLOOR, which the row-by-row test cannot see.
    return next == LAST_FLOOR + 1;
}

// Ascending and short of the building-end floor, so every section is non-empty.
constexpr bool MilestonesInsideTheirBuildings() {
    for (const Building& building : BUILDINGS) {
        // Starting one below the first floor lets a milestone stand on the first floor itself, as
        // a section of one floor.
        int previous = building.firstFloor - 1;
        for (int milestone : building.milestones) {
            if (milestone <= previous || milestone >= building.lastFloor) {
                return false;
            }
            previous = milestone;
        }
    }
    return true;
}

// An epic floor is entered after the building that unlocks it and leads back to the first
// floor of the building after that; DetourFinishedAt relies on the epic floor being its
// building's number plus one.
constexpr bool DetoursSitBetweenBuildings() {
    for (const EpicDetour& detour : EPIC_DETOURS) {
        // The last building is excluded because the row after the unlocking building is read next.
        if (detour.unlockedByBuilding < 1 || detour.unlockedByBuilding >= BUILDING_COUNT) {
            return false;
        }
        // Building n sits at index n - 1, so index n is the building after it: index 3 holds
        // building 4.
        const Building& next = BUILDINGS[static_cast<std::size_t>(detour.unlockedByBuilding)];
        if (detour.floor != detour.building + 1 || detour.resumeBuilding != next.number ||
            detour.resumeFloor != next.firstFloor || detour.enteredAtFloor != next.firstFloor) {
            return false;
        }
    }
    return true;
}

// The epic title belongs to exactly the buildings that unlock a detour.
constexpr bool EpicTitlesMatchDetours() {
    for (const Building& building : BUILDINGS) {
        const bool unlocks = std::any_of(
            EPIC_DETOURS.begin(), EPIC_DETOURS.end(),
            [&](const EpicDetour& detour) { return detour.unlockedByBuilding == building.number; });
        // Comparing the two answers catches both slips: an epic title without a detour, and a
        // detour whose building keeps its own number as title.
        if (unlocks != (building.title == EPIC_TITLE)) {
            return false;
        }
    }
    return true;
}

static_assert(BuildingsNumberedInOrder());
static_assert(FloorsContiguous());
static_assert(MilestonesInsideTheirBuildings());
static_assert(DetoursSitBetweenBuildings());
static_assert(EpicTitlesMatchDetours());

// Gives nullptr for epic floors as well as for numbers outside the game. The pointer leads into
// the constant table, so it stays valid and nobody frees it.
const Building* BuildingHolding(int floor) {
    if (!IsRegularFloor(floor)) {
        return nullptr;
    }
    // The first building whose last floor is not below the number holds it: 12 passes 3, 6 and 10
    // and stops at 14, building 4. The range check above guarantees a match, so the iterator can
    // be dereferenced.
    return &*std::find_if(BUILDINGS.begin(), BUILDINGS.end(), [floor](const Building& building) {
        return floor <= building.lastFloor;
    });
}

// Returns the first row that meets the condition, or nullptr, as a pointer into the constant
// table.
const EpicDetour* FindDetour(auto matches) {
    const auto it = std::find_if(EPIC_DETOURS.begin(), EPIC_DETOURS.end(), matches);
    return it == EPIC_DETOURS.end() ? nullptr : &*it;
}

}  // namespace

std::span<const Building> Buildings() {
    return BUILDINGS;
}
std::span<const EpicDetour> EpicDetours() {
    return EPIC_DETOURS;
}

bool IsRegularFloor(int floor) {
    return floor >= FIRST_FLOOR && floor <= LAST_FLOOR;
}

bool IsEpicFloor(int floor) {
    return FindDetour([floor](const EpicDetour& detour) { return detour.floor == floor; }) !=
           nullptr;
}

bool IsFloor(int floor) {
    return IsRegularFloor(floor) || IsEpicFloor(floor);
}

// Expects the building number, so 1000 matches but its floor 1001 does not.
bool IsEpicBuilding(int building) {
    return FindDetour([building](const EpicDetour& detour) {
               return detour.building == building;
           }) != nullptr;
}

std::vector<int> AllFloors() {
    std::vector<int> floors;
    // Room for 316 regular and 4 epic floors, so the vector does not reallocate while it fills.
    floors.reserve(LAST_FLOOR - FIRST_FLOOR + 1 + EPIC_DETOURS.size());
    for (int floor = FIRST_FLOOR; floor <= LAST_FLOOR; ++floor) {
        floors.push_back(floor);
    }
    // Epic floors go at the end, so the list is not in play order: 1001 follows 316 although it is
    // played after 10.
    for (const EpicDetour& detour : EPIC_DETOURS) {
        floors.push_back(detour.floor);
    }
    return floors;
}

int BuildingOfFloor(int floor) {
    if (const Building* building = BuildingHolding(floor)) {
        return building->number;
    }
    // Regular and epic numbers do not overlap, so only one of the two searches can succeed: 12
    // gives 4, 1001 gives 1000 and 1002 gives 0.
    const EpicDetour* detour =
        FindDetour([floor](const EpicDetour& candidate) { return candidate.floor == floor; });
    return detour != nullptr ? detour->building : 0;
}

const Building* FindBuilding(int building) {
    if (building < 1 || building > BUILDING_COUNT) {
        return nullptr;
    }
    return &BUILDINGS[static_cast<std::size_t>(building - 1)];
}

int PositionInBuilding(int floor) {
    const Building* building = BuildingHolding(floor);
    return building != nullptr ? floor - building->firstFloor + 1 : 0;
}

// Walks the milestones, moving the section start past each one the floor lies beyond. Floor 63
// starts at 59, passes 61, moves to 62 and stops at 63, giving 62-63.
std::optional<Section> SectionOf(int floor) {
    const Building* building = BuildingHolding(floor);
    if (building == nullptr) {
        return std::nullopt;
    }
    int first = building->firstFloor;
    for (int milestone : building->milestones) {
        if (floor <= milestone) {
            return Section{first, milestone};
        }
        first = milestone + 1;
    }
    // Beyond the last milestone, or in a building without any, the section runs to the building's
    // end: floor 66 gives 66-67 and floor 2 gives 1-3.
    return Section{first, building->lastFloor};
}

FinishedFloor KindOfFinishedFloor(int floor) {
    // Has to come first, since SectionOf finds nothing for an epic floor and it would end up as
    // plain.
    if (IsEpicFloor(floor)) {
        return {FloorKind::Epic, 0, std::string(EPIC_TITLE)};
    }
    const std::optional<Section> section = SectionOf(floor);
    if (!section || floor != section->lastFloor) {
        return {FloorKind::Plain, 0, ""};
    }
    // A section was found, so the floor is regular and BuildingHolding cannot return nullptr.
    const Building& building = *BuildingHolding(floor);
    // The building's last floor also ends a section, so it is tested before the milestone case.
    // Otherwise floor 10 would be titled "Floors 9-10" instead of with its building's title.
    if (floor == building.lastFloor) {
        return {FloorKind::BuildingEnd, 0, std::string(building.title)};
    }
    // Floor 41 in building 9 lies past milestone 38, so its section starts at 39 and the title is
    // "Floors 39-41".
    return {FloorKind::Milestone, section->firstFloor,
            "Floors " + std::to_string(section->firstFloor) + "-" + std::to_string(floor)};
}

const EpicDetour* DetourUnlockedBy(int building) {
    return FindDetour(
        [building](const EpicDetour& detour) { return detour.unlockedByBuilding == building; });
}

// Takes the floor after the finished one: finishing 10 leaves 11, which finds the detour to 1001.
const EpicDetour* DetourEnteredAt(int currentFloor) {
    return FindDetour(
        [currentFloor](const EpicDetour& detour) { return detour.enteredAtFloor == currentFloor; });
}

const EpicDetour* DetourFinishedAt(int currentFloor) {
    // Finishing a floor moves "currentFloor" one past it, epic floors included.
    return FindDetour(
        [currentFloor](const EpicDetour& detour) { return detour.floor + 1 == currentFloor; });
}

bool NextReturnsHome(int currentFloor) {
    // One past the last floor starts no building, so the search below would miss it.
    if (currentFloor == LAST_FLOOR + 1) {
        return true;
    }
    // Building 1 is where the game starts, not somewhere Next arrives; the first floors of the
    // buildings after an epic detour go home through the detour instead.
    const bool startsBuilding =
        std::any_of(BUILDINGS.begin(), BUILDINGS.end(), [&](const Building& building) {
            return building.firstFloor == currentFloor && building.firstFloor != FIRST_FLOOR;
        });
    // After floor 14 the number is 15, the start of building 5, so the answer is true. 11 starts
    // building 4 but enters a detour, and 12 starts nothing, so both give false.
    return startsBuilding && DetourEnteredAt(currentFloor) == nullptr;
}

}  // namespace telvanor::catalogue
