#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "platform/component.h"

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
    // How the home screen shows a building: the camera's world position and pitch (its local
    // rotation about x, in degrees; the other two angles are 0) and the crane's world position.
    struct BuildingView {
        int building;
        glm::vec3 cameraPosition;
        float cameraPitch;
        glm::vec3 cranePosition;
    };
    // How the game screen faces a floor of a building: the camera stands at (cameraX,
    // heightPerFloor * (floor position - 1), cameraZ) in world space. Without a cameraX it
    // takes the world x of the building object.
    struct FloorView {
        int building;
        std::optional<float> cameraX;
        float cameraZ;
        float heightPerFloor;
    };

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

    // Flies to the building stored in "currentBuilding": the game opens on its home screen.
    void OnSceneStart() override;
    // Serves the browse requests, within buildings 1 to 31.
    void Tick() override;

    // Shows a building's home screen view (and clears PlayPressed); a building without a view
    // only updates currentBuild.
    Sequence MoveToBuilding(int buildingNumber);
    // Raises moveCleaner and faces the floor at floorPosition (from 1) of the building.
    Sequence MoveToFloor(int buildingNumber, int floorPosition);

    // Entry points the scene may bind to buttons or animation events.
    void OnMoveToBuilding(int buildingNumber);
    void OnMoveToFloor();  // the floor named by the fields building and floor

    // The view tables, which the scene's layout follows.
    static std::span<const BuildingView> BuildingViews();  // 1 to 31, then 1000 to 4000
    static std::span<const FloorView> FloorViews();        // 1 to 31
    // The building's home screen view, or nullptr for a building without one.
    static const BuildingView* FindBuildingView(int buildingNumber);
    // The building's floor view; a number outside the table faces the x of its building
    // object at z -15, with every floor at height 0.
    static FloorView FloorViewOf(int buildingNumber);
};

}  // namespace telvanor
