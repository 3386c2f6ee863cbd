#pragma once

#include <string>
#include <string_view>

// The names by which the game's code and its scene know each other: object names, tags,
// animation states, meshes, materials, sprites and sound clips. The scene builder gives them
// out; the controllers, the headless runner and the desktop frontend find and draw things by
// them. Every use spells a name through this header, so a rename is one line. The values are
// part of the scene's contract (tests, traces and dumps show them) and never change.
namespace telvanor {

// The tags of window objects. A window's tag and material always change together:
// "dirtyWindow" with a dirt material, "cleanWindow" with the clean material.
namespace tags {
inline constexpr std::string_view DIRTY_WINDOW = "dirtyWindow";
inline constexpr std::string_view CLEAN_WINDOW = "cleanWindow";
// Counting and position finding take every tag that contains this.
inline constexpr std::string_view WINDOW = "Window";
// A sweep cleans a window and shows it a bar step only if its tag contains this.
inline constexpr std::string_view DIRTY_PART = "dirty";
}  // namespace tags

namespace names {

// The main camera's object, which carries the game's controllers.
inline constexpr std::string_view MAIN_CAMERA = "Main Camera";
// The window the cleaner's contact sphere cleans as it travels in (the others are swept).
inline constexpr std::string_view SPHERE_WINDOW = "1,1";

// The on-screen buttons.
inline constexpr std::string_view PLAY_BUTTON = "playBtn";
inline constexpr std::string_view VIBRATION_BUTTON = "vibratoBtn";
inline constexpr std::string_view SOUND_BUTTON = "soundBtn";
inline constexpr std::string_view PRIVACY_BUTTON = "privacyBtn";
inline constexpr std::string_view BACK_BUTTON = "backBtn";
inline constexpr std::string_view NEXT_BUTTON = "nextBtn";

// Names made from numbers: "floor12", the window "2,3" (row, then column), "building4".
std::string FloorObjectName(int floor);
std::string WindowName(int row, int column);
std::string BuildingObjectName(int building);

}  // namespace names

// The cleaner figure's animation states.
namespace clips {
inline constexpr std::string_view TRAVEL = "rig|kayma";         // on its way to a floor
inline constexpr std::string_view WORK = "rig|silme";           // wiping, ready for swipes
inline constexpr std::string_view CELEBRATION = "rig|sevinme";  // a floor finished
}  // namespace clips

// The meshes the scene's renderers show, which a frontend draws by name.
namespace meshes {
inline constexpr std::string_view WINDOW = "window";
inline constexpr std::string_view FACADE = "facade";
inline constexpr std::string_view PROP = "prop";
inline constexpr std::string_view TOWER = "tower";
inline constexpr std::string_view FAN = "fan";
inline constexpr std::string_view CRANE_ARM = "craneArm";
inline constexpr std::string_view CRANE_MAST = "craneMast";
inline constexpr std::string_view CLEANER = "cleaner";
inline constexpr std::string_view ROPE = "rope";
}  // namespace meshes

// The materials of the windows: the clean look and the dirt looks "windowDirt1" to
// "windowDirt7".
namespace materials {
inline constexpr std::string_view WINDOW_CLEAN = "windowClean";
inline constexpr std::string_view WINDOW_DIRT = "windowDirt";  // followed by 1 to 7
}  // namespace materials

// The images of the user interface.
namespace sprites {
inline constexpr std::string_view BUTTON_PLAY = "button_play";
inline constexpr std::string_view BUTTON_NEXT = "button_next";
inline constexpr std::string_view BUTTON_GO = "button_go";
inline constexpr std::string_view BUTTON_BACK = "button_back";
inline constexpr std::string_view BUTTON_LINK = "button_link";
inline constexpr std::string_view SOUND_ON = "sound_on";
inline constexpr std::string_view SOUND_OFF = "sound_off";
inline constexpr std::string_view VIBRATION_ON = "vibration_on";
inline constexpr std::string_view VIBRATION_OFF = "vibration_off";
inline constexpr std::string_view BAR_BACK = "bar_back";
inline constexpr std::string_view BAR_FILL = "bar_fill";
inline constexpr std::string_view BAR_HEAD = "bar_head";
inline constexpr std::string_view BADGE = "badge";
inline constexpr std::string_view DIALOG_NORMAL = "dialog_normal";
inline constexpr std::string_view DIALOG_EPIC = "dialog_epic";
inline constexpr std::string_view STARS = "stars";
inline constexpr std::string_view HAND = "hand";
}  // namespace sprites

// The sound clips the sound manager plays.
namespace sounds {
inline constexpr std::string_view MAKARA = "makara";
inline constexpr std::string_view MOVEMENT_MAN = "movementMan";
inline constexpr std::string_view OBSTACLE_MAN = "obstacleMan";
inline constexpr std::string_view FLOOR_COMPLETED = "floorCompleted";
inline constexpr std::string_view EMPTY_FLOOR_COMPLETED = "emptyfloorCompleted";
inline constexpr std::string_view BUILDING_COMPLETED = "buildingCompleted";
inline constexpr std::string_view BETWEEN_FLOORS = "betweenFloors";
inline constexpr std::string_view ALL[] = {
    MAKARA,          MOVEMENT_MAN,          OBSTACLE_MAN,
    FLOOR_COMPLETED, EMPTY_FLOOR_COMPLETED, BUILDING_COMPLETED,
    BETWEEN_FLOORS};
}  // namespace sounds

}  // namespace telvanor
