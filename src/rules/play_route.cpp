#include "rules/play_route.h"

#include "rules/catalogue.h"

namespace telvanor {

CraneParts CranePartsOnTravel(int building) {
    return catalogue::IsEpicBuilding(building) ? CraneParts::Hidden : CraneParts::Unchanged;
}

CraneParts CranePartsOnLeaving(int building) {
    return catalogue::IsEpicBuilding(building) ? CraneParts::Shown : CraneParts::Unchanged;
}

int BuildingOnShow(int currentBuilding) {
    return currentBuilding == catalogue::BUILDING_COUNT + 1 ? catalogue::BUILDING_COUNT
                                                            : currentBuilding;
}

namespace {

PlayStart MovedPlay(int floor, int building, CraneParts craneParts, int currentBuilding) {
    // The finished game already shows the last building: its replay of the last floor keeps
    // the full bar and the view's building.
    return {true, floor, building, craneParts, building != BuildingOnShow(currentBuilding)};
}

}  // namespace

PlayStart PlayRule(int currentFloor, int currentBuilding) {
    if (const catalogue::EpicDetour* left = catalogue::DetourFinishedAt(currentFloor)) {
        // Rather than the last floor, past every floor in between.
        return MovedPlay(left->resumeFloor, left->resumeBuilding,
                         CranePartsOnLeaving(left->building), currentBuilding);
    }
    if (currentFloor >= catalogue::LAST_FLOOR && !catalogue::IsEpicFloor(currentFloor)) {
        // The building goes with the floor. Left at 32 (after the last building) or at an epic
        // building, the last floor would play with that building's slides and bar, and
        // finishing it would count the building on to 33 or 1001.
        return MovedPlay(catalogue::LAST_FLOOR, catalogue::BuildingOfFloor(catalogue::LAST_FLOOR),
                         CranePartsOnLeaving(currentBuilding), currentBuilding);
    }
    return {};
}

NextStep NextRule(int currentFloor) {
    if (const catalogue::EpicDetour* entered = catalogue::DetourEnteredAt(currentFloor)) {
        return {NextGoes::IntoDetour, entered->floor, entered->building, true,
                CraneParts::Unchanged};
    }
    if (const catalogue::EpicDetour* left = catalogue::DetourFinishedAt(currentFloor)) {
        return {NextGoes::OutOfDetour, left->resumeFloor, left->resumeBuilding, false,
                CranePartsOnLeaving(left->building)};
    }
    if (catalogue::NextReturnsHome(currentFloor)) {
        return {NextGoes::HomeScreen};
    }
    if (!catalogue::IsEpicFloor(currentFloor)) {
        return {NextGoes::NextFloor};
    }
    return {};
}

}  // namespace telvanor
