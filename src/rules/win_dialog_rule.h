#pragma once

#include <string>

// What the win dialog shows, plays and starts for a finished floor, decided from the floor's
// number alone. The swipe controller dresses the scene's dialog after it.
namespace telvanor {

// The sound a finished floor plays: the building end's, the milestone or epic floor's, or the
// short one of a plain floor.
enum class WinSound { Building, Floor, EmptyFloor };

struct WinDialogLooks {
    bool raisesBuilding = false;  // "currentBuilding" + 1: the building's last floor
    bool unlocksEpic = false;     // "Unlocked!", "Go" and the epic art
    bool showsTitle = false;      // the dialog's title becomes `title`
    std::string title;            // "Floors 37-38", the building's title, "Epic Building"
    WinSound sound = WinSound::EmptyFloor;
    int effects = 0;      // how many of confetti, confetti2, confettiFountaion start, in order
    bool popsUp = false;  // false: no dialog, pastFloor after the delay

    friend bool operator==(const WinDialogLooks&, const WinDialogLooks&) = default;
};

// The win dialog of a finished floor: an epic unlock for the last floor of building 3, 6, 9 or
// 12, a building end for the other buildings' last floors, a milestone for a section's last
// floor, an epic floor's own, and no dialog for any other number (a plain floor).
WinDialogLooks WinDialogFor(int floor);

}  // namespace telvanor
