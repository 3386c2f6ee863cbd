#pragma once

#include "platform/component.h"

namespace telvanor {

// Brings the cleaner figure to each floor's start window, watches the player's idle time
// for the finish check, and shows the tutorial hand to players who wait.
class CleanerController : public Component {
  public:
    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool startTheGame = false;      // the cleaner has reached its first floor
    static inline bool startCleanerAnim = false;  // start the working animation
    static inline float startTime = 0.0f;         // game time of the last activity, seconds
    static inline bool oneTimer = true;           // the between-floors sound may play
    static inline bool swipeTutorial = true;      // the tutorial hand may show

    static void ResetFlags();
};

}  // namespace telvanor
