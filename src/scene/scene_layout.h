#pragma once

#include <glm/vec3.hpp>
#include <map>

#include "levels/floor_layout.h"

// Where the facade stands in the world. The camera's view tables are fixed; the buildings,
// floors and windows are laid out from them so that each view frames what it shows:
// - building B's object stands at the x its floor views use, at y 0 and z 0 (the facade
//   plane), and its floor at position p is centred at the height the camera levels at,
//   heightPerFloor * (p - 1);
// - an epic floor is centred in front of its building view, at z 0;
// - windows of a floor stand in a grid of equal spacing, chosen per building so that the
//   widest and tallest floor of the building fit the floor view (9:16, 60 degrees);
// - every coordinate the slide rule compares (window heights) is a multiple of 1/16, so the
//   cleaner's resting height, 1.25 below its window, is exact in floats.
namespace telvanor::layout {

// The world position of the building object of a regular building (1 to 31).
glm::vec3 BuildingPosition(int building);
// The local height of floor position p within its building (1 for the first floor).
float FloorHeight(int building, int position);
// The world position of an epic floor's object (1001 ... 4001).
glm::vec3 EpicFloorPosition(int epicFloor);

// Distances between window centres, per building (or epic floor), for the given floors.
class WindowSpacing {
  public:
    explicit WindowSpacing(const std::map<int, FloorLayout>& floors);
    // The spacing of the windows of this floor.
    float Of(int floor) const;

  private:
    std::map<int, float> byBuilding_;  // epic floors by their building number
};

// A window's position in its floor object's space, the grid centred on the floor's origin.
glm::vec3 CellPosition(const FloorGrid& grid, GridCell cell, float spacing);

// The nearest step of 1/16 at or below a value: layout lengths are kept to such steps.
float SnapDown(float value);

}  // namespace telvanor::layout
