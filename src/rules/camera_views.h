#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <span>

// The camera's view tables: how the home screen shows each building and how the game screen
// faces the floors of each building. The camera controller flies to them and the scene's
// layout places the buildings, the crane and the floors so that the views frame them.
namespace telvanor {

// How the home screen shows a building: the camera's world position and pitch (its local
// rotation about x, in degrees; the other two angles are 0) and the crane's world position.
struct BuildingView {
    int building;
    glm::vec3 cameraPosition;
    float cameraPitch;
    glm::vec3 cranePosition;
};

// How the game screen faces a floor of a building: the camera stands at (cameraX,
// heightPerFloor * (floor position - 1), cameraZ) in world space. Without a cameraX it takes
// the world x of the building object.
struct FloorView {
    int building;
    std::optional<float> cameraX;
    float cameraZ;
    float heightPerFloor;
};

std::span<const BuildingView> BuildingViews();  // 1 to 31, then 1000 to 4000
std::span<const FloorView> FloorViews();        // 1 to 31
// The building's home screen view, or nullptr for a building without one.
const BuildingView* FindBuildingView(int buildingNumber);
// The building's floor view; a number outside the table faces the x of its building object
// at z -15, with every floor at height 0.
FloorView FloorViewOf(int buildingNumber);

}  // namespace telvanor
