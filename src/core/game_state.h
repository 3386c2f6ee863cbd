#pragma once

#include <string>
#include <string_view>

// The state the controllers share.
//
// Progress and switches live in the preference store under the keys below; `Initializer`
// fills in the first-launch defaults. Shared flags are static members of their owner
// classes (SwipeController::isMoving, ButtonHandler::PlayPressed, ...): a writer raises a
// flag, and the reader tests it in its own tick, lowers it and acts once. The order of ticks
// in a frame is not fixed, so a flag raised in frame n is acted on in frame n or n + 1.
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

}  // namespace telvanor::keys

namespace telvanor {

// Puts every shared flag back to its value at program start, and forgets the single
// instances. A new run (and every test) starts with this.
void ResetSharedFlags();

}  // namespace telvanor
