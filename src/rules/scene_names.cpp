/*
 * Joins numbers into scene names without range checks; row 2 and column 3 give "2,3".
 */
#include "rules/scene_names.h"

namespace telvanor::names {

std::string FloorObjectName(int floor) {
    return "floor" + std::to_string(floor);
}

std::string WindowName(int row, int column) {
    return std::to_string(row) + "," + std::to_string(column);
}

std::string BuildingObjectName(int building) {
    return "building" + std::to_string(building);
}

}  // namespace telvanor::names
