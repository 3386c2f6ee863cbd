#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/slide_rule.h"

namespace telvanor {

// What stands in one cell of a floor: a window the cleaner can hang on and must clean, an
// obstacle prop, or bare wall. Props and bare wall both block a slide; they differ only in
// how the floor looks.
enum class CellKind { Window, Obstacle, Wall };

// How the floors file writes each kind of cell.
inline constexpr char WINDOW_CHAR = 'o';
inline constexpr char OBSTACLE_CHAR = 'x';
inline constexpr char WALL_CHAR = '.';

std::optional<CellKind> CellKindOfChar(char c);
char CharOfCellKind(CellKind kind);

// The cells of one floor's facade, rows counted from 1 at the bottom and columns from 1 at
// the left. Cells outside the grid are bare wall.
class FloorGrid {
  public:
    FloorGrid() = default;
    // A grid of this size, all bare wall.
    FloorGrid(int rows, int columns);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    CellKind At(GridCell cell) const;
    void Set(GridCell cell, CellKind kind);  // precondition: the cell lies in the grid
    bool Contains(GridCell cell) const;
    bool IsWindow(GridCell cell) const { return At(cell) == CellKind::Window; }

    int WindowCount() const;
    // Every window, bottom row first and left to right within a row.
    std::vector<GridCell> Windows() const;
    // The open cells that the slide rule works on.
    OpenCells ToOpenCells() const;

    friend bool operator==(const FloorGrid&, const FloorGrid&) = default;

  private:
    int Index(GridCell cell) const { return (cell.row - 1) * columns_ + (cell.column - 1); }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<CellKind> cells_;
};

// One floor as the floors file gives it: its number, its grid, the par recorded with it (if
// any) and where it was read, for messages.
struct FloorLayout {
    int number = 0;
    FloorGrid grid;
    std::optional<int> par;
    std::string file;  // empty for a floor made in memory
    int line = 0;      // the line of its `floor` line

    // "data/floors.txt:120" or "floor 12" for a floor made in memory.
    std::string Where() const;
    // The floor's open cells and bounds, for `Slide`.
    SlideGrid ToSlideGrid() const;
};

}  // namespace telvanor
