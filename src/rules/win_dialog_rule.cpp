/*
 * Sorts a finished floor by its kind in the catalogue and fills in the sound, the number of
 * effects and the title to match; a plain floor leaves early with the struct's defaults.
 */
#include "rules/win_dialog_rule.h"

#include <utility>

#include "rules/catalogue.h"

namespace telvanor {

WinDialogLooks WinDialogFor(int floor) {
    catalogue::FinishedFloor finished = catalogue::KindOfFinishedFloor(floor);
    WinDialogLooks looks;
    switch (finished.kind) {
        case catalogue::FloorKind::BuildingEnd:
            looks.raisesBuilding = true;
            // A null detour means that this building's end unlocks no epic floor.
            looks.unlocksEpic =
                catalogue::DetourUnlockedBy(catalogue::BuildingOfFloor(floor)) != nullptr;
            looks.sound = WinSound::Building;
            looks.effects = 3;
            break;
        case catalogue::FloorKind::Milestone:
        case catalogue::FloorKind::Epic:
            looks.sound = WinSound::Floor;
            looks.effects = 2;
            break;
        case catalogue::FloorKind::Plain:
            return looks;
    }
    looks.showsTitle = true;
    looks.title = std::move(finished.title);
    looks.popsUp = true;
    return looks;
}

}  // namespace telvanor
