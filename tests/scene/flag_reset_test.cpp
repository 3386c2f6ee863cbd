/*
 * Checks that ResetSharedFlags returns the static flags of the controllers to their starting
 * values, and that the preference keys built from numbers have the expected spelling. The flags
 * are shared by the whole process, so what one test leaves in them is seen by the next unless they
 * are reset.
 */
#include "scene/flag_reset.h"

#include <gtest/gtest.h>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "rules/preference_keys.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {
namespace {

// One row per shared flag: where it lives and its value at program start.
struct FlagRow {
    const char* name;
    bool* flag;
    bool initial;
};

// A flag is checked only if it has a row here, so a new shared flag needs one too. Not all start
// as false: acceptInput, both oneTimer flags and swipeTutorial start as true.
const FlagRow FLAGS[] = {
    {"SwipeController.isMoving", &SwipeController::isMoving, false},
    {"SwipeController.acceptInput", &SwipeController::acceptInput, true},
    {"SwipeController.checkWin", &SwipeController::checkWin, false},
    {"SwipeController.finished", &SwipeController::finished, false},
    {"SwipeController.oneTimer", &SwipeController::oneTimer, true},
    {"SwipeController.winDialogActive", &SwipeController::winDialogActive, false},
    {"SwipeController.upMove", &SwipeController::upMove, false},
    {"SwipeController.downMove", &SwipeController::downMove, false},
    {"SwipeController.leftMove", &SwipeController::leftMove, false},
    {"SwipeController.rightMove", &SwipeController::rightMove, false},
    {"ButtonHandler.PlayPressed", &ButtonHandler::PlayPressed, false},
    {"ButtonHandler.pastFloor", &ButtonHandler::pastFloor, false},
    {"CameraController.nextBuilding", &CameraController::nextBuilding, false},
    {"CameraController.prevBuilding", &CameraController::prevBuilding, false},
    {"CameraController.moveCleaner", &CameraController::moveCleaner, false},
    {"CleanerController.startTheGame", &CleanerController::startTheGame, false},
    {"CleanerController.startCleanerAnim", &CleanerController::startCleanerAnim, false},
    {"CleanerController.oneTimer", &CleanerController::oneTimer, true},
    {"CleanerController.swipeTutorial", &CleanerController::swipeTutorial, true},
};

TEST(SharedFlags, StartAtTheirInitialValuesAndResetToThem) {
    // This test may run after others that played: reset, then check against the table.
    ResetSharedFlags();
    // Each flag is flipped after its check, so the second pass can succeed only if the reset
    // writes every one of them back.
    for (const FlagRow& row : FLAGS) {
        EXPECT_EQ(*row.flag, row.initial) << row.name;
        *row.flag = !row.initial;
    }
    // The start time is a float and does not fit the table of bool pointers, so it is changed and
    // checked on its own.
    CleanerController::startTime = 12.5f;
    ResetSharedFlags();
    for (const FlagRow& row : FLAGS) {
        EXPECT_EQ(*row.flag, row.initial) << row.name;
    }
    EXPECT_EQ(CleanerController::startTime, 0.0f);
}

// In the floor key the number comes last, in the time keys it comes first. Zero and negative
// numbers are written out as they are.
TEST(Keys, NumbersAreWrittenInDecimalWithoutLeadingZeros) {
    EXPECT_EQ(keys::FinishedFloor(12), "floor12");
    EXPECT_EQ(keys::FinishedFloor(1001), "floor1001");
    EXPECT_EQ(keys::LevelStartTime(12), "12startTime");
    EXPECT_EQ(keys::LevelEndTime(-1), "-1endTime");
    EXPECT_EQ(keys::LevelEndTime(0), "0endTime");
}

}  // namespace
}  // namespace telvanor
