#include "ui/camera_controller.h"

namespace telvanor {

void CameraController::ResetFlags() {
    nextBuilding = false;
    prevBuilding = false;
    moveCleaner = false;
}

}  // namespace telvanor
