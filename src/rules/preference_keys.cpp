/*
 * Builds the numbered store keys and holds the table of first-launch defaults.
 */
#include "rules/preference_keys.h"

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
    // Static storage keeps the returned span valid after the call. INSTALL_TIME sets isNow, so its
    // 0 is only a filler.
    static constexpr FirstLaunchDefault DEFAULTS[] = {
        {CURRENT_FLOOR, 1, false}, {CURRENT_BUILDING, 1, false}, {SOUND, 1, false},
        {HAPTIC, 1, false},        {INITIAL, 1, false},          {IN_GAME_TIME, 0, false},
        {INSTALL_TIME, 0, true},
    };
    return DEFAULTS;
}

}  // namespace telvanor::keys
