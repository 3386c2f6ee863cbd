#pragma once

#include "platform/component.h"

namespace telvanor {

// Flies the main camera between the building view of the home screen and the view of the
// floor being played.
class CameraController : public Component {
  public:
    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool nextBuilding = false;  // home screen: show the next building
    static inline bool prevBuilding = false;  // home screen: show the previous building
    static inline bool moveCleaner = false;   // the cleaner is to travel to the current floor

    static void ResetFlags();
};

}  // namespace telvanor
