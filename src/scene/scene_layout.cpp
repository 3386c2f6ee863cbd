#include "scene/scene_layout.h"

#include <algorithm>
#include <cmath>

#include "rules/catalogue.h"
#include "ui/camera_controller.h"

namespace telvanor::layout {

namespace {

constexpr float TAN_HALF_FOV = 0.57735027f;  // tan(30 degrees): a 60 degree vertical view
constexpr float VIEW_ASPECT = 9.0f / 16.0f;
constexpr float LARGEST_SPACING = 2.0f;
constexpr float SMALLEST_SPACING = 0.75f;  // windows stay well apart for the 0.25 match band
constexpr float WIDTH_USED = 0.86f;        // share of the view's width the widest floor fills
constexpr float HEIGHT_USED = 0.8f;        // share of a storey the tallest floor fills
constexpr float EPIC_HEIGHT_USED = 0.78f;  // share of the view's height an epic floor fills

float ViewDistance(float cameraZ) {
    return std::fabs(cameraZ);
}

float SpacingToFit(int rows, int columns, float width, float height) {
    float spacing = LARGEST_SPACING;
    if (columns > 0) {
        spacing = std::min(spacing, width / static_cast<float>(columns));
    }
    if (rows > 0) {
        spacing = std::min(spacing, height / static_cast<float>(rows));
    }
    // Steps of 1/8, so that half a spacing is still a step of 1/16.
    return std::max(std::floor(spacing * 8.0f) / 8.0f, SMALLEST_SPACING);
}

}  // namespace

float SnapDown(float value) {
    return std::floor(value * 16.0f) / 16.0f;
}

glm::vec3 BuildingPosition(int building) {
    const CameraController::FloorView view = CameraController::FloorViewOf(building);
    if (view.cameraX) {
        return {*view.cameraX, 0.0f, 0.0f};
    }
    // Buildings whose floor views follow the building object: stand where the home screen
    // looks at them.
    const CameraController::BuildingView* home = CameraController::FindBuildingView(building);
    return {home != nullptr ? home->cameraPosition.x : 0.0f, 0.0f, 0.0f};
}

float FloorHeight(int building, int position) {
    return CameraController::FloorViewOf(building).heightPerFloor *
           static_cast<float>(position - 1);
}

glm::vec3 EpicFloorPosition(int epicFloor) {
    const CameraController::BuildingView* view =
        CameraController::FindBuildingView(catalogue::BuildingOfFloor(epicFloor));
    if (view == nullptr) {
        return glm::vec3(0.0f);
    }
    return {view->cameraPosition.x, SnapDown(view->cameraPosition.y), 0.0f};
}

WindowSpacing::WindowSpacing(const std::map<int, FloorLayout>& floors) {
    std::map<int, std::pair<int, int>> largest;  // building -> (rows, columns)
    for (const auto& [number, floor] : floors) {
        auto& [rows, columns] = largest[catalogue::BuildingOfFloor(number)];
        rows = std::max(rows, floor.grid.Rows());
        columns = std::max(columns, floor.grid.Columns());
    }
    for (const auto& [building, size] : largest) {
        const auto [rows, columns] = size;
        if (catalogue::IsEpicBuilding(building)) {
            const CameraController::BuildingView* view =
                CameraController::FindBuildingView(building);
            const float distance = view != nullptr ? ViewDistance(view->cameraPosition.z) : 20.0f;
            const float height = 2.0f * distance * TAN_HALF_FOV;
            byBuilding_[building] = SpacingToFit(rows, columns, height * VIEW_ASPECT * WIDTH_USED,
                                                 height * EPIC_HEIGHT_USED);
            continue;
        }
        const CameraController::FloorView view = CameraController::FloorViewOf(building);
        const float width = 2.0f * ViewDistance(view.cameraZ) * TAN_HALF_FOV * VIEW_ASPECT;
        byBuilding_[building] =
            SpacingToFit(rows, columns, width * WIDTH_USED, view.heightPerFloor * HEIGHT_USED);
    }
}

float WindowSpacing::Of(int floor) const {
    auto it = byBuilding_.find(catalogue::BuildingOfFloor(floor));
    return it == byBuilding_.end() ? LARGEST_SPACING : it->second;
}

glm::vec3 CellPosition(const FloorGrid& grid, GridCell cell, float spacing) {
    // Centred on the floor's origin; with spacing a multiple of 1/8, half steps stay exact.
    const float x = (static_cast<float>(cell.column) - (grid.Columns() + 1) * 0.5f) * spacing;
    const float y = (static_cast<float>(cell.row) - (grid.Rows() + 1) * 0.5f) * spacing;
    return {x, y, 0.0f};
}

}  // namespace telvanor::layout
