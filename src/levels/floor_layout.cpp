/*
 * Translates between the floors file's characters and cell kinds, and keeps a floor's cells row by
 * row in one vector, starting at the bottom left. Reading outside the grid gives wall, while
 * writing there is up to the caller to avoid. For the slide rule, the windows become open cells
 * and the bounds come from the floor's number.
 */
#include "levels/floor_layout.h"

#include <algorithm>

namespace telvanor {

std::optional<CellKind> CellKindOfChar(char c) {
    switch (c) {
        case WINDOW_CHAR:
            return CellKind::Window;
        case OBSTACLE_CHAR:
            return CellKind::Obstacle;
        case WALL_CHAR:
            return CellKind::Wall;
        default:
            return std::nullopt;
    }
}

char CharOfCellKind(CellKind kind) {
    switch (kind) {
        case CellKind::Window:
            return WINDOW_CHAR;
        case CellKind::Obstacle:
            return OBSTACLE_CHAR;
        case CellKind::Wall:
            break;
    }
    return WALL_CHAR;
}

FloorGrid::FloorGrid(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns), CellKind::Wall) {}

bool FloorGrid::Contains(GridCell cell) const {
    return cell.row >= 1 && cell.row <= rows_ && cell.column >= 1 && cell.column <= columns_;
}

CellKind FloorGrid::At(GridCell cell) const {
    // The bounds test has to come before Index: with 5 columns, row 2 column 0 would give index 4,
    // which is row 1 column 5.
    return Contains(cell) ? cells_[static_cast<std::size_t>(Index(cell))] : CellKind::Wall;
}

void FloorGrid::Set(GridCell cell, CellKind kind) {
    // Unchecked, unlike At: in a grid 5 wide, row 1 column 6 would overwrite row 2 column 1.
    cells_[static_cast<std::size_t>(Index(cell))] = kind;
}

int FloorGrid::WindowCount() const {
    return static_cast<int>(std::count(cells_.begin(), cells_.end(), CellKind::Window));
}

std::vector<GridCell> FloorGrid::Windows() const {
    std::vector<GridCell> windows;
    for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column <= columns_; ++column) {
            if (IsWindow({row, column})) {
                windows.push_back({row, column});
            }
        }
    }
    return windows;
}

OpenCells FloorGrid::ToOpenCells() const {
    OpenCells open(rows_, columns_);
    // Cells not opened here stay closed, so obstacles and walls block alike.
    for (GridCell window : Windows()) {
        open.Open(window);
    }
    return open;
}

std::string FloorLayout::Where() const {
    if (file.empty()) {
        return "floor " + std::to_string(number);
    }
    return file + ":" + std::to_string(line);
}

SlideGrid FloorLayout::ToSlideGrid() const {
    return {grid.ToOpenCells(), BoundsOfFloor(number)};
}

}  // namespace telvanor
