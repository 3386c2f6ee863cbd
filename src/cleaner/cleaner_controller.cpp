#include "cleaner/cleaner_controller.h"

namespace telvanor {

void CleanerController::ResetFlags() {
    startTheGame = false;
    startCleanerAnim = false;
    startTime = 0.0f;
    oneTimer = true;
    swipeTutorial = true;
}

}  // namespace telvanor
