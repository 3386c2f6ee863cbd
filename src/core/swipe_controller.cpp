#include "core/swipe_controller.h"

namespace telvanor {

void SwipeController::ResetFlags() {
    isMoving = false;
    acceptInput = true;
    checkWin = false;
    finished = false;
    oneTimer = true;
    winDialogActive = false;
    upMove = false;
    downMove = false;
    leftMove = false;
    rightMove = false;
}

}  // namespace telvanor
