#include "floor/floor_controller.h"

namespace telvanor {

void FloorController::OnSceneStart() {}
float FloorController::CountWindows(int) const {
    return 0.0f;
}
float FloorController::CleanedWindows(int) const {
    return 0.0f;
}
void FloorController::SliderFiller() {}
void FloorController::NewFloor() {}
bool FloorController::CheckFinish(int) const {
    return false;
}

}  // namespace telvanor
