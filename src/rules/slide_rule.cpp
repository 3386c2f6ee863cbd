#include "rules/slide_rule.h"

#include <algorithm>
#include <cstddef>

namespace telvanor {

namespace {

// One row of the bounds table: floors first..last (inclusive) have these bounds.
struct BoundsRun {
    int firstFloor;
    int lastFloor;
    GridBounds bounds;
};

constexpr BoundsRun BOUNDS_TABLE[] = {
    {1, 3, {3, 3}},   {4, 12, {3, 4}},  {13, 18, {4, 4}}, {19, 25, {4, 5}},
    {26, 33, {5, 5}}, {34, 52, {5, 6}}, {53, 75, {5, 7}},
};

// The coordinate that a slide in this direction changes.
int MovingCoordinate(GridCell cell, SlideAxis axis) {
    return axis.vertical ? cell.row : cell.column;
}

GridCell Stepped(GridCell cell, SlideAxis axis) {
    return axis.vertical ? GridCell{cell.row + axis.stride, cell.column}
                         : GridCell{cell.row, cell.column + axis.stride};
}

// The row or column that counts as the edge for this direction.
int EdgeOf(GridBounds bounds, SlideAxis axis) {
    if (!axis.boundedAbove) {
        return 1;
    }
    return axis.vertical ? bounds.topRow : bounds.rightColumn;
}

// Whether a walk with this stride (+1 or -1) has not yet passed `limit`.
bool NotPast(int coordinate, int limit, int stride) {
    return stride > 0 ? coordinate <= limit : coordinate >= limit;
}

}  // namespace

GridBounds BoundsOfFloor(int floor) {
    for (const BoundsRun& run : BOUNDS_TABLE) {
        if (floor >= run.firstFloor && floor <= run.lastFloor) {
            return run.bounds;
        }
    }
    return {OPEN_BOUND, OPEN_BOUND};
}

OpenCells::OpenCells(int rows, int columns) {
    Grow(std::max(rows, 0), std::max(columns, 0));
}

void OpenCells::Grow(int rows, int columns) {
    if (rows <= rows_ && columns <= columns_) {
        return;
    }
    int newRows = std::max(rows, rows_);
    int newColumns = std::max(columns, columns_);
    std::vector<bool> grown(static_cast<std::size_t>(newRows) * newColumns, false);
    for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column <= columns_; ++column) {
            grown[static_cast<std::size_t>(row - 1) * newColumns + (column - 1)] =
                IsOpen({row, column});
        }
    }
    rows_ = newRows;
    columns_ = newColumns;
    open_ = std::move(grown);
}

void OpenCells::Open(GridCell cell) {
    if (cell.row < 1 || cell.column < 1) {
        return;
    }
    Grow(cell.row, cell.column);
    open_[static_cast<std::size_t>(cell.row - 1) * columns_ + (cell.column - 1)] = true;
}

bool OpenCells::IsOpen(GridCell cell) const {
    if (cell.row < 1 || cell.column < 1 || cell.row > rows_ || cell.column > columns_) {
        return false;
    }
    return open_[static_cast<std::size_t>(cell.row - 1) * columns_ + (cell.column - 1)];
}

bool AtEdge(GridBounds bounds, GridCell from, SlideDirection direction) {
    const SlideAxis axis = AxisOf(direction);
    return MovingCoordinate(from, axis) == EdgeOf(bounds, axis);
}

int Reach(const OpenCells& cells, GridBounds bounds, GridCell from, SlideDirection direction) {
    const SlideAxis axis = AxisOf(direction);
    const int edge = EdgeOf(bounds, axis);
    const int start = MovingCoordinate(from, axis);
    if (start == edge) {
        return 0;
    }
    // The walk runs towards the edge and never past it; for Down and Left the edge is 1.
    int passed = 0;
    GridCell next = Stepped(from, axis);
    while (NotPast(MovingCoordinate(next, axis), edge, axis.stride) && cells.IsOpen(next)) {
        ++passed;
        next = Stepped(next, axis);
    }
    return start + axis.stride * passed;
}

GridCell SlideEnd(GridCell from, SlideDirection direction, int reach) {
    if (reach == 0) {
        return from;
    }
    return AxisOf(direction).vertical ? GridCell{reach, from.column} : GridCell{from.row, reach};
}

std::vector<GridCell> SweptCells(GridCell from, SlideDirection direction, int reach) {
    // As the sweeps do: i runs from the cleaner's own row or column while it has not passed
    // the reach, so a reach of 0 walks nothing upwards or rightwards.
    std::vector<GridCell> swept;
    const SlideAxis axis = AxisOf(direction);
    const int stride = axis.stride;
    const int start = MovingCoordinate(from, axis);
    if (NotPast(start, reach, stride)) {
        swept.reserve(static_cast<std::size_t>(stride * (reach - start) + 1));
    }
    for (int i = start; NotPast(i, reach, stride); i += stride) {
        swept.push_back(axis.vertical ? GridCell{i, from.column} : GridCell{from.row, i});
    }
    return swept;
}

SlideResult Slide(const SlideGrid& grid, GridCell from, SlideDirection direction) {
    SlideResult slide;
    slide.reach = Reach(grid.open, grid.bounds, from, direction);
    slide.end = SlideEnd(from, direction, slide.reach);
    slide.swept = SweptCells(from, direction, slide.reach);
    slide.refused = slide.reach == 0;
    return slide;
}

}  // namespace telvanor
