#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The keys under which progress and switches live in the preference store, and the values a
// first launch writes.
//
// The level number L. "currentLevel" holds the number of the floor being played: the
// cleaner's MoveToFloor writes the floor number to it when it sends the cleaner to a floor,
// before it writes L + "startTime". So the level-timing keys ("12startTime", "12endTime")
// and the level event names ("gameplayTime:floor12") name the same floor as the
// progression events, and (L - 1) + "endTime" is the finish of the floor before it in play
// order for regular floors.
namespace telvanor::keys {

inline constexpr std::string_view CURRENT_FLOOR = "currentFloor";
inline constexpr std::string_view CURRENT_BUILDING = "currentBuilding";
inline constexpr std::string_view SOUND = "sound";
inline constexpr std::string_view HAPTIC = "haptic";
inline constexpr std::string_view INITIAL = "initial";
inline constexpr std::string_view IN_GAME_TIME = "inGameTime";
inline constexpr std::string_view INSTALL_TIME = "installTime";
inline constexpr std::string_view CURRENT_LEVEL = "currentLevel";

// "floor12": 1 once floor 12 has been finished.
std::string FinishedFloor(int floor);
// "12startTime": time stamp of the moment the cleaner was last sent to level 12.
std::string LevelStartTime(int level);
// "12endTime": time stamp of the moment level 12 was last finished.
std::string LevelEndTime(int level);

// A value a first launch writes under a key the store does not hold yet.
struct FirstLaunchDefault {
    std::string_view key;
    std::int32_t value;
    bool isNow;  // the value is the launch's time stamp, not `value`
};

// Every key a first launch fills in, in the order it writes them.
std::span<const FirstLaunchDefault> FirstLaunchDefaults();

// The values the game can play from. The store takes any 32-bit value, and values come from
// older versions, other tools and hand edits, so every frontend reads its store through
// ValidStoredValues once, as it opens it, and writes the fixes back before the game starts.
//
// The value the game reads for `value` stored under `key`: `value` itself when it is one the
// game writes, else the nearest one it does:
// - "currentFloor": 1 to 316, 317 after the last floor, an epic floor (1001 to 4001), one past
//   an epic floor (finished, 1002 to 4002); below 1 is 1, anything else above 317 is 317 (which
//   Play takes to floor 316, as it always did for those values);
// - "currentLevel": 0 (no floor sent yet), a floor (1 to 316, 1001 to 4001); below 0 is 0,
//   any other number the last floor, 316;
// - "currentBuilding": 1 to 32, 1000 to 4000 in thousands; ValidStoredValues then takes it
//   along with "currentFloor";
// - the switches "sound", "haptic", "initial" and "floor12": 1 is on, anything else 0 (off, as
//   the game shows it);
// - the seconds "inGameTime" and the time stamps "installTime", "12startTime", "12endTime":
//   0 to 2^31 - 1 (a stamp before 1970 is 0);
// - any other key (the play-time markers "600logged", keys of other tools): any value.
std::int32_t ValidValue(std::string_view key, std::int32_t value);

// The building the game stores with a valid "currentFloor": the floor's building, 32 after the
// last floor, the epic building of an epic floor and of one just finished.
int BuildingOfPlace(int currentFloor);

// A stored value the game cannot play from, and the value it reads instead.
struct StoredValueFix {
    std::string key;
    std::int32_t stored = 0;
    std::int32_t valid = 0;
    bool operator==(const StoredValueFix&) const = default;
};

// Every stored value that ValidValue changes, and "currentBuilding" when it is not
// BuildingOfPlace of the valid "currentFloor" (1 when "currentFloor" is missing, as the first
// launch writes it), in key order. Missing keys stay missing.
std::vector<StoredValueFix> ValidStoredValues(
    const std::map<std::string, std::int32_t, std::less<>>& stored);

}  // namespace telvanor::keys
