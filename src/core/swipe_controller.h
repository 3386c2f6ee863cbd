#pragma once

#include "platform/component.h"

namespace telvanor {

// Reads swipes and keys on the game screen and turns them into slide moves of the cleaner,
// finds where a slide ends, cleans the windows on the path, and finishes the floor with the
// win dialog. Its flags are how the other controllers hear about moves and finishes.
class SwipeController : public Component {
  public:
    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool isMoving = false;         // a move is under way
    static inline bool acceptInput = true;       // touches are read
    static inline bool checkWin = false;         // run the finish check on the next tick
    static inline bool finished = false;         // the finish check's result, within a tick
    static inline bool oneTimer = true;          // the win dialog may still start this floor
    static inline bool winDialogActive = false;  // a win dialog is on its way or showing
    static inline bool upMove = false;           // direction of the last move
    static inline bool downMove = false;
    static inline bool leftMove = false;
    static inline bool rightMove = false;

    static void ResetFlags();
};

}  // namespace telvanor
