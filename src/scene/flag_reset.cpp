/*
 * Calls the reset of each of the four flag owners, then clears the two instance pointers itself.
 */
#include "scene/flag_reset.h"

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "services/local_notifications.h"
#include "services/logger.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {

void ResetSharedFlags() {
    SwipeController::ResetFlags();
    ButtonHandler::ResetFlags();
    CameraController::ResetFlags();
    CleanerController::ResetFlags();
    // The object it pointed to is not destroyed here.
    Logger::instance = nullptr;
    LocalNotificationManager::instance = nullptr;
}

}  // namespace telvanor
