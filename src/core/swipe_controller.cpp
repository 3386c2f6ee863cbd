#include "core/swipe_controller.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "cleaner/cleaner_controller.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

// The swipe controller's input and dispatch: the shared flags, the scene start, the tick that
// hands each swipe to a move or to the camera, and the swipe readers. The moves and sweeps are
// in swipe_moves.cpp, the finish path and the win dialog in swipe_finish.cpp.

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

// ---- Scene start and frame tick

void SwipeController::OnSceneStart() {
    GetRuntime().GetPlatform().analytics.Initialize();
    if (dialogBtnTxt != nullptr) {
        sceneCaption_ = dialogBtnTxt->text;
    }
    isMoving = false;
    if (catalogue::IsEpicFloor(CurrentFloor())) {
        for (GameObject* part : {sliderObj1, sliderObj2, sliderObj3, sliderObj4, sliderObj5}) {
            part->SetActive(false);
        }
    }
}

void SwipeController::Tick() {
    if (acceptInput) {
        SwipeTouch();
    }
    // Once a direction has started a move, isMoving holds the later ones for a later tick.
    if (TakeSwipe(swipeLeft, secondSwipeLeft)) {
        if (!ButtonHandler::PlayPressed) {
            CameraController::nextBuilding = true;
        } else if (CleanerController::startTheGame) {
            StartSequence(MoveLeft());
        }
    }
    if (TakeSwipe(swipeRight, secondSwipeRight)) {
        if (!ButtonHandler::PlayPressed) {
            CameraController::prevBuilding = true;
        } else if (CleanerController::startTheGame) {
            StartSequence(MoveRight());
        }
    }
    if (TakeSwipe(swipeDown, secondSwipeDown) && ButtonHandler::PlayPressed &&
        CleanerController::startTheGame) {
        StartSequence(MoveDown());
    }
    if (TakeSwipe(swipeUp, secondSwipeUp) && ButtonHandler::PlayPressed &&
        CleanerController::startTheGame) {
        StartSequence(MoveUp());
    }
    FinishPath();
}

bool SwipeController::TakeSwipe(bool& swipe, bool& secondSwipe) {
    if (isMoving || !(swipe || secondSwipe)) {
        return false;
    }
    CleanerController::startTime = static_cast<float>(GetRuntime().Clock().Time());
    secondSwipe = false;
    swipe = false;
    return true;
}

// ---- Swipe readers

void SwipeController::RecordSwipe(bool& swipe, bool& secondSwipe) {
    if (isMoving) {
        secondSwipe = true;
    } else {
        swipe = true;
    }
}

void SwipeController::SwipeTouch() {
    swipeRight = false;
    swipeLeft = false;
    swipeUp = false;
    swipeDown = false;

    const Input& input = GetRuntime().GetPlatform().input;
    if (input.Touches().empty()) {
        return;
    }
    const Touch& touch = input.Touches().front();
    const float width = static_cast<float>(input.ScreenWidth());
    const double now = GetRuntime().Clock().Time();
    if (touch.phase == TouchPhase::Began) {
        startPos = touch.position / width;
        startPixels_ = touch.position;
        startTime = now;
    }
    if (touch.phase != TouchPhase::Ended) {
        return;
    }
    // The same margin as the engine's waits, so a touch of exactly the limit counts.
    if (now - startTime > MAX_SWIPE_TIME + TIME_EPSILON) {
        return;
    }
    // Pixels first, then screen widths: equal travels in x and y stay equal.
    const glm::vec2 travel = (touch.position - startPixels_) / width;
    if (glm::length(travel) < MIN_SWIPE_DISTANCE) {
        return;
    }
    if (std::abs(travel.x) > std::abs(travel.y)) {
        if (travel.x > 0.0f) {
            RecordSwipe(swipeRight, secondSwipeRight);
        } else {
            RecordSwipe(swipeLeft, secondSwipeLeft);
        }
    } else if (travel.y > 0.0f) {
        RecordSwipe(swipeUp, secondSwipeUp);
    } else {
        RecordSwipe(swipeDown, secondSwipeDown);
    }
}

void SwipeController::SwipeKeyboard() {
    swipeRight = false;
    swipeLeft = false;
    swipeUp = false;
    swipeDown = false;
    const Input& input = GetRuntime().GetPlatform().input;
    if (input.KeyPressedThisFrame(Key::Left)) {
        RecordSwipe(swipeLeft, secondSwipeLeft);
    }
    if (input.KeyPressedThisFrame(Key::Right)) {
        RecordSwipe(swipeRight, secondSwipeRight);
    }
    if (input.KeyPressedThisFrame(Key::Up)) {
        RecordSwipe(swipeUp, secondSwipeUp);
    }
    if (input.KeyPressedThisFrame(Key::Down)) {
        RecordSwipe(swipeDown, secondSwipeDown);
    }
}

}  // namespace telvanor
