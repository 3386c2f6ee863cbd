/*
 * Builds the preference keys that carry a number, supplies the first-launch defaults, and works
 * out which stored values must be replaced before play. ValidStoredValues walks the whole store
 * and sends each entry through ValidValue, which picks a rule by key. The building is the
 * exception: it is derived from the repaired floor, so the two cannot disagree. Nothing here
 * writes to the store; the caller receives a list of fixes to apply.
 */
#include "rules/preference_keys.h"

#include <limits>

#include "rules/catalogue.h"

namespace telvanor::keys {

std::string FinishedFloor(int floor) {
    return "floor" + std::to_string(floor);
}
std::string LevelStartTime(int level) {
    return std::to_string(level) + "startTime";
}
std::string LevelEndTime(int level) {
    return std::to_string(level) + "endTime";
}

std::span<const FirstLaunchDefault> FirstLaunchDefaults() {
    // Static storage keeps the array alive after the return, since the span only points at it.
    static constexpr FirstLaunchDefault DEFAULTS[] = {
        {CURRENT_FLOOR, 1, false}, {CURRENT_BUILDING, 1, false}, {SOUND, 1, false},
        {HAPTIC, 1, false},        {INITIAL, 1, false},          {IN_GAME_TIME, 0, false},
        {INSTALL_TIME, 0, true},
    };
    return DEFAULTS;
}

namespace {

constexpr int FLOOR_AFTER_THE_LAST = catalogue::LAST_FLOOR + 1;  // 317: the game is finished

// Accepts a leading minus because std::to_string writes one for negative numbers; an empty text or
// a lone "-" fails. Size is not checked.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// For "12startTime" the part before the suffix is "12", so it matches; a bare "startTime" has no
// number and does not.
bool EndsWithAfterNumber(std::string_view key, std::string_view suffix) {
    return key.size() > suffix.size() && key.ends_with(suffix) &&
           IsWholeNumber(key.substr(0, key.size() - suffix.size()));
}

bool IsSwitch(std::string_view key) {
    return key == SOUND || key == HAPTIC || key == INITIAL ||
           (key.starts_with("floor") && IsWholeNumber(key.substr(5)));
}

bool IsTime(std::string_view key) {
    return key == IN_GAME_TIME || key == INSTALL_TIME || EndsWithAfterNumber(key, "startTime") ||
           EndsWithAfterNumber(key, "endTime");
}

std::int32_t ValidFloor(std::int32_t value) {
    if (value < catalogue::FIRST_FLOOR) {
        return catalogue::FIRST_FLOOR;
    }
    // The upper values are sparse: 1001 and 1002 pass, while 500 falls through to 317.
    if (value <= FLOOR_AFTER_THE_LAST || catalogue::IsEpicFloor(value) ||
        catalogue::DetourFinishedAt(value) != nullptr) {
        return value;
    }
    return FLOOR_AFTER_THE_LAST;
}

std::int32_t ValidLevel(std::int32_t value) {
    if (value <= 0) {
        return 0;
    }
    // Unlike the floor, a level has no "after the last" state, so 317 becomes 316.
    return catalogue::IsFloor(value) ? value : catalogue::LAST_FLOOR;
}

std::int32_t ValidBuilding(std::int32_t value) {
    if (value < 1) {
        return 1;
    }
    if (value <= catalogue::BUILDING_COUNT + 1 || catalogue::IsEpicBuilding(value)) {
        return value;
    }
    return catalogue::BUILDING_COUNT + 1;
}

}  // namespace

std::int32_t ValidValue(std::string_view key, std::int32_t value) {
    if (key == CURRENT_FLOOR) {
        return ValidFloor(value);
    }
    if (key == CURRENT_LEVEL) {
        return ValidLevel(value);
    }
    if (key == CURRENT_BUILDING) {
        return ValidBuilding(value);
    }
    if (IsSwitch(key)) {
        return value == 1 ? 1 : 0;
    }
    if (IsTime(key)) {
        return value < 0 ? 0 : value;
    }
    return value;
}

int BuildingOfPlace(int currentFloor) {
    // 317 and a floor one past an epic floor are progress marks rather than floors, so both are
    // settled before BuildingOfFloor is asked.
    if (currentFloor == FLOOR_AFTER_THE_LAST) {
        return catalogue::BUILDING_COUNT + 1;
    }
    if (const catalogue::EpicDetour* finished = catalogue::DetourFinishedAt(currentFloor)) {
        return finished->building;
    }
    return catalogue::BuildingOfFloor(currentFloor);
}

std::vector<StoredValueFix> ValidStoredValues(
    const std::map<std::string, std::int32_t, std::less<>>& stored) {
    const auto floor = stored.find(CURRENT_FLOOR);
    // The floor is repaired first: a stored 500 counts as 317 and gives building 32.
    const int building =
        BuildingOfPlace(floor == stored.end() ? catalogue::FIRST_FLOOR : ValidFloor(floor->second));
    std::vector<StoredValueFix> fixes;
    for (const auto& [key, value] : stored) {
        // A range check alone would let building 5 stand beside floor 317; here it yields a fix
        // from 5 to 32.
        const std::int32_t valid = key == CURRENT_BUILDING ? building : ValidValue(key, value);
        if (valid != value) {
            fixes.push_back({key, value, valid});
        }
    }
    return fixes;
}

}  // namespace telvanor::keys
