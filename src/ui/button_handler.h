#pragma once

#include "platform/component.h"

namespace telvanor {

// The buttons of both screens: Play, Back, Next, the sound and vibration switches and the
// privacy page, and the rule that decides where play goes after a finished floor.
class ButtonHandler : public Component {
  public:
    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool PlayPressed = false;  // the game screen shows (false: the home screen)
    static inline bool pastFloor = false;    // a plain floor was finished: run Next

    // Scene-supplied: the two parts of the crane, hidden on an epic building by the camera's
    // MoveToBuilding and shown again by Next as play leaves it.
    GameObject* cranePart1 = nullptr;
    GameObject* cranePart2 = nullptr;

    static void ResetFlags();
};

}  // namespace telvanor
