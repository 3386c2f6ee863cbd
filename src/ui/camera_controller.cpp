/*
 * Camera travel is built from tweens started together and a wait that lasts as long as the main
 * ones. MoveToBuilding serves the home screen: it records the building, clears PlayPressed and
 * moves camera, crane and cleaner. MoveToFloor serves the game screen: it raises moveCleaner,
 * levels the camera and moves it in front of a floor. Tick turns the browse flags into building
 * travels, with currentBuild as the shared position they count from.
 */
#include "ui/camera_controller.h"

#include <string>

#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/catalogue.h"
#include "rules/play_route.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "ui/button_handler.h"

namespace telvanor {

void CameraController::ResetFlags() {
    nextBuilding = false;
    prevBuilding = false;
    moveCleaner = false;
}

void CameraController::OnSceneStart() {
    currentBuild =
        BuildingOnShow(GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_BUILDING));
    StartSequence(MoveToBuilding(currentBuild));
}

// With building 5 on show and both flags raised, one tick steps to 6 and back to 5, starting two
// travels of which the later leads to 5.
void CameraController::Tick() {
    // A request the bound refuses stays raised and is served once the bound allows it.
    if (nextBuilding && currentBuild < catalogue::BUILDING_COUNT) {
        nextBuilding = false;
        ++currentBuild;
        StartSequence(MoveToBuilding(currentBuild));
    }
    if (prevBuilding && currentBuild > 1) {
        prevBuilding = false;
        --currentBuild;
        StartSequence(MoveToBuilding(currentBuild));
    }
}

Sequence CameraController::MoveToBuilding(int buildingNumber) {
    // Recorded before the view lookup, so browsing continues from this number even when the
    // building has no view.
    currentBuild = buildingNumber;
    GetRuntime().GetPlatform().log.Write("movetobuilding:" + std::to_string(buildingNumber));
    ButtonHandler::PlayPressed = false;

    const BuildingView* view = FindBuildingView(buildingNumber);
    if (view == nullptr) {
        co_return;  // the camera stays where it is
    }
    TweenSystem& tweens = GetRuntime().Tweens();
    tweens.Move(Object(), view->cameraPosition, TRAVEL_SECONDS);
    tweens.Rotate(Object(), glm::vec3(view->cameraPitch, 0.0f, 0.0f), TRAVEL_SECONDS);
    // Shown again by Next or Play when play leaves the epic building, never by a travel.
    if (const CraneParts parts = CranePartsOnTravel(buildingNumber);
        parts != CraneParts::Unchanged) {
        Object().GetComponent<ButtonHandler>()->SetCraneParts(parts);
    }
    tweens.Move(*crane, view->cranePosition, TRAVEL_SECONDS);
    tweens.Move(*cleaner, CLEANER_AWAY_POSITION, CLEANER_AWAY_SECONDS, Space::Local);
    co_await Wait(TRAVEL_SECONDS);
}

Sequence CameraController::MoveToFloor(int buildingNumber, int floorPosition) {
    // Raised ahead of the early return below, so the cleaner is still sent off when the building's
    // object is not in the scene.
    moveCleaner = true;
    TweenSystem& tweens = GetRuntime().Tweens();
    tweens.Rotate(Object(), glm::vec3(0.0f), TRAVEL_SECONDS);

    const GameObject* buildingObject = GetScene().Find(names::BuildingObjectName(buildingNumber));
    if (buildingObject == nullptr) {
        co_return;  // a scene without this building: the camera only levels out
    }
    const float buildingX = buildingObject->GetTransform().Position().x;
    const FloorView view = FloorViewOf(buildingNumber);
    // A position outside 1 to 18 leaves the camera where it is, though it still levels out.
    if (floorPosition >= 1 && floorPosition <= LAST_FLOOR_POSITION) {
        // Position 1 lies at height 0 and position 3 at twice heightPerFloor. A view without its
        // own cameraX uses the building's x.
        const glm::vec3 target(view.cameraX.value_or(buildingX),
                               view.heightPerFloor * static_cast<float>(floorPosition - 1),
                               view.cameraZ);
        tweens.Move(Object(), target, TRAVEL_SECONDS);
    }
    co_await Wait(TRAVEL_SECONDS);
}

void CameraController::PlaceCraneAt(int buildingNumber) {
    if (const BuildingView* view = FindBuildingView(buildingNumber)) {
        // A travel still running would go on writing the crane's position and undo the placement
        // below.
        GetRuntime().Tweens().KillTweensOf(*crane);
        crane->GetTransform().SetPosition(view->cranePosition);
    }
}

void CameraController::OnMoveToBuilding(int buildingNumber) {
    StartSequence(MoveToBuilding(buildingNumber));
}

void CameraController::OnMoveToFloor() {
    StartSequence(MoveToFloor(building, floor));
}

}  // namespace telvanor
