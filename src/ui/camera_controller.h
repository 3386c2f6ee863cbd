#pragma once

#include <glm/vec3.hpp>
#include <span>

#include "platform/component.h"
#include "rules/camera_views.h"

namespace telvanor {

// The main camera's travels between the two screens: the building view of the home screen,
// which looks down at a whole building from in front and above with the crane placed at that
// building, and the floor view of the game screen, which faces one floor straight on. It keeps
// the number of the building on show, serves the sideways swipes that browse buildings on the
// home screen, and raises moveCleaner so that the cleaner travels to the floor. It sits on the
// main camera's object, next to ButtonHandler, and moves that object; the object is a root of
// the scene, so its local rotation is its world rotation.
class CameraController : public Component {
  public:
    // The view tables (rules/camera_views.h), under the names the camera's callers know.
    using BuildingView = ::telvanor::BuildingView;
    using FloorView = ::telvanor::FloorView;

    static constexpr int LAST_FLOOR_POSITION = 18;  // floor positions 1 to 18 have a view
    static constexpr double TRAVEL_SECONDS = 1.0;   // every camera and crane travel
    // Where the cleaner goes, in its parent's space, while the home screen shows: out of view.
    static constexpr glm::vec3 CLEANER_AWAY_POSITION{0.0f, -750.0f, -13.0f};
    static constexpr double CLEANER_AWAY_SECONDS = 0.4;

    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool nextBuilding = false;  // home screen: show the next building
    static inline bool prevBuilding = false;  // home screen: show the previous building
    static inline bool moveCleaner = false;   // the cleaner is to travel to the current floor

    int currentBuild = 0;           // the building whose view is shown or being travelled to
    GameObject* crane = nullptr;    // scene: the crane the cleaner hangs from
    int building = 0;               // building of the floor to play (written by Play)
    int floor = 0;                  // that floor's position in its building, from 1
    GameObject* cleaner = nullptr;  // scene: the cleaner figure, moved in its parent's space

    static void ResetFlags();

    // Flies to the building stored in "currentBuilding" (the last one once the game is
    // finished): the game opens on its home screen.
    void OnSceneStart() override;
    // Serves the browse requests, within buildings 1 to 31.
    void Tick() override;

    // Shows a building's home screen view (and clears PlayPressed); a building without a view
    // only updates currentBuild.
    Sequence MoveToBuilding(int buildingNumber);
    // Raises moveCleaner and faces the floor at floorPosition (from 1) of the building.
    Sequence MoveToFloor(int buildingNumber, int floorPosition);

    // Puts the crane at once where the building's view places it (a travel still under way
    // stops); a building without a view leaves it.
    void PlaceCraneAt(int buildingNumber);

    // Entry points the scene may bind to buttons or animation events.
    void OnMoveToBuilding(int buildingNumber);
    void OnMoveToFloor();  // the floor named by the fields building and floor

    // The view tables, which the scene's layout follows.
    static std::span<const BuildingView> BuildingViews() { return ::telvanor::BuildingViews(); }
    static std::span<const FloorView> FloorViews() { return ::telvanor::FloorViews(); }
    static const BuildingView* FindBuildingView(int buildingNumber) {
        return ::telvanor::FindBuildingView(buildingNumber);
    }
    static FloorView FloorViewOf(int buildingNumber) {
        return ::telvanor::FloorViewOf(buildingNumber);
    }
};

}  // namespace telvanor
