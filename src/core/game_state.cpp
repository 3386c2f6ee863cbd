/*
 * Builds the preference keys that carry a floor or level number, and resets shared state by
 * handing each controller's flags to its own ResetFlags.
 */
#include "core/game_state.h"

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "services/local_notifications.h"
#include "services/logger.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor::keys {

std::string FinishedFloor(int floor) {
    return "floor" + std::to_string(floor);
}
std::string LevelStartTime(int level) {
    return std::to_string(level) + "startTime";
}
std::string LevelEndTime(int level) {
    return std::to_string(level) + "endTime";
}

}  // namespace telvanor::keys

namespace telvanor {

void ResetSharedFlags() {
    // Not every flag falls to false: acceptInput and oneTimer return to true, or touches would
    // stay unread.
    SwipeController::ResetFlags();
    ButtonHandler::ResetFlags();
    CameraController::ResetFlags();
    CleanerController::ResetFlags();
    Logger::instance = nullptr;
    LocalNotificationManager::instance = nullptr;
}

}  // namespace telvanor
