#include "rules/progress_bar_rule.h"

#include "rules/catalogue.h"
#include "rules/play_route.h"

namespace telvanor {

ProgressBarLooks ProgressBarFor(int currentBuilding) {
    const int shown = BuildingOnShow(currentBuilding);
    ProgressBarLooks looks;
    looks.beginLabel = std::to_string(shown);
    if (catalogue::DetourUnlockedBy(shown) != nullptr) {
        looks.endLabel = "Epic";
    } else if (shown == catalogue::BUILDING_COUNT) {
        looks.endLabel = "";
    } else {
        looks.endLabel = std::to_string(shown + 1);
    }
    looks.labelsOnly = catalogue::IsEpicBuilding(shown);
    looks.building = catalogue::FindBuilding(shown) != nullptr ? shown : 0;
    // Shown in another building's place: the game is finished, every window of it cleaned.
    looks.standsFull = shown != currentBuilding;
    return looks;
}

}  // namespace telvanor
