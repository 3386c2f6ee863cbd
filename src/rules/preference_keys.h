#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace telvanor::keys
