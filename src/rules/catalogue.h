#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/scene_names.h"

// The level structure of the game: how floors and buildings are numbered, which floors make
// up which building, the sections and milestone floors, the titles the win dialog shows, the
// four epic detours, and the names under which floors, windows and buildings stand in the
// scene. Everything here is a constant table; nothing reads the preference store.
namespace telvanor::catalogue {

inline constexpr int FIRST_FLOOR = 1;
inline constexpr int LAST_FLOOR = 316;
inline constexpr int BUILDING_COUNT = 31;

// A regular building: a run of consecutive floors split into sections. The last floor of
// every section but the last is a milestone; the last floor of the building ends it.
struct Building {
    int number;
    int firstFloor;
    int lastFloor;
    std::span<const int> milestones;  // ascending
    std::string_view title;           // shown when the building-end floor is finished
};

// An epic building: a single-floor detour between two regular buildings.
struct EpicDetour {
    int building;            // 1000, 2000, 3000, 4000
    int floor;               // 1001, 2001, 3001, 4001
    int unlockedByBuilding;  // finishing this regular building unlocks the detour
    int enteredAtFloor;      // Next enters the detour when "currentFloor" is this
    int resumeBuilding;      // after the epic floor play resumes at this building...
    int resumeFloor;         // ...and this floor
};

// A run of two or three consecutive floors of one building, ended by a milestone or by the
// building-end floor.
struct Section {
    int firstFloor;
    int lastFloor;
};

enum class FloorKind { Plain, Milestone, BuildingEnd, Epic };

// What finishing a floor means for the win dialog.
struct FinishedFloor {
    FloorKind kind;
    int sectionFirstFloor;  // Milestone: first floor of its section; otherwise 0
    std::string title;      // "Floors 37-38", the building's title, "Epic Building"; "" if plain
};

std::span<const Building> Buildings();      // buildings 1 to 31 in order
std::span<const EpicDetour> EpicDetours();  // 1000 to 4000 in order

bool IsRegularFloor(int floor);  // 1..316
bool IsEpicFloor(int floor);     // 1001, 2001, 3001, 4001
bool IsFloor(int floor);         // regular or epic
bool IsEpicBuilding(int building);

// Every floor of the game: 1 to 316, then the four epic floors.
std::vector<int> AllFloors();

// The regular building holding a regular floor, or the epic building of an epic floor;
// 0 for any other number.
int BuildingOfFloor(int floor);
// The regular building with this number, or nullptr.
const Building* FindBuilding(int building);
// Where a regular floor stands in its building, counting from 1 (floor 4 is 1 in building
// 2); 0 for any other number.
int PositionInBuilding(int floor);
// The section holding a regular floor; nothing for any other number.
std::optional<Section> SectionOf(int floor);

// The kind of a floor as it is finished. A number outside the catalogue is a plain floor,
// so the finish path never needs to guard the stored "currentFloor".
FinishedFloor KindOfFinishedFloor(int floor);

// The detour that finishing this regular building unlocks (3, 6, 9, 12); else nullptr.
const EpicDetour* DetourUnlockedBy(int building);

// The detour entered when Next finds "currentFloor" at 11, 25, 44 or 68; else nullptr.
const EpicDetour* DetourEnteredAt(int currentFloor);
// The detour whose epic floor was just finished, when "currentFloor" holds 1002, 2002, 3002
// or 4002; else nullptr.
const EpicDetour* DetourFinishedAt(int currentFloor);
// Whether Next returns to the home screen for this "currentFloor": the first floor of a
// regular building other than 1, 11, 25, 44 and 68, or 317 after the last floor.
bool NextReturnsHome(int currentFloor);

// Scene names: "floor12", "2,3", "building4" (made in rules/scene_names.h).
using names::BuildingObjectName;
using names::FloorObjectName;
using names::WindowName;

}  // namespace telvanor::catalogue
