#pragma once

#include <vector>

// The one slide rule of the game, as pure functions on a grid of open cells: where a slide
// from a cell in a direction ends, and which cells the cleaning sweep of that move walks.
// `SwipeController` fills a grid from the names of the floor object's windows once per move;
// the replay, the move graph and the floors solver fill one from a floors file. All of them
// then ask `Slide`, so what the solver proves is what the player gets.
namespace telvanor {

// A cell of a floor's window grid. Row 1 is the bottom row and rows grow upwards; column 1
// is the leftmost column and columns grow to the right. (0, 0) is the cell of a cleaner that
// hangs on no window.
struct GridCell {
    int row = 0;
    int column = 0;

    friend bool operator==(GridCell, GridCell) = default;
};

enum class SlideDirection { Up, Down, Left, Right };

inline constexpr SlideDirection SLIDE_DIRECTIONS[] = {SlideDirection::Up, SlideDirection::Down,
                                                      SlideDirection::Left, SlideDirection::Right};

// How a slide in one direction walks the grid.
struct SlideAxis {
    bool vertical;      // along a column, rows changing (Up, Down), or along a row
    int stride;         // +1 towards higher rows or columns, -1 towards row or column 1
    bool boundedAbove;  // its edge is the floor's bound (Up, Right), not row or column 1
};

constexpr SlideAxis AxisOf(SlideDirection direction) {
    switch (direction) {
        case SlideDirection::Up:
            return {.vertical = true, .stride = +1, .boundedAbove = true};
        case SlideDirection::Down:
            return {.vertical = true, .stride = -1, .boundedAbove = false};
        case SlideDirection::Left:
            return {.vertical = false, .stride = -1, .boundedAbove = false};
        case SlideDirection::Right:
            break;
    }
    return {.vertical = false, .stride = +1, .boundedAbove = true};
}

// The bounds of a floor's upward and rightward reach. Downward and leftward slides are
// bounded by row 1 and column 1 on every floor.
struct GridBounds {
    int topRow = 0;
    int rightColumn = 0;

    friend bool operator==(GridBounds, GridBounds) = default;
};

// The bound of floors 76 on and of the epic floors. Their grids are far smaller, so a slide
// there is stopped by the first cell without a window, and a slide against the grid's real
// edge ends on the cleaner's own cell instead of being refused.
inline constexpr int OPEN_BOUND = 50;

// The bounds of a floor, by its number alone (any integer, the epic floors included).
GridBounds BoundsOfFloor(int floor);

// The open cells of one floor: the cells that have a window. Every other cell, including
// every cell outside the rows and columns given so far and every cell with a row or column
// below 1, is blocked. Filling is cheap: the grid grows as cells are opened.
class OpenCells {
  public:
    OpenCells() = default;
    // An empty grid with room for this many rows and columns; it still grows when needed.
    OpenCells(int rows, int columns);

    // Marks a cell open. A cell with a row or column below 1 cannot be named by a window
    // that a slide reaches, so it is ignored.
    void Open(GridCell cell);
    bool IsOpen(GridCell cell) const;

    // The highest row and column that hold room for cells.
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

  private:
    void Grow(int rows, int columns);

    int rows_ = 0;
    int columns_ = 0;
    std::vector<bool> open_;  // (row - 1) * columns_ + (column - 1)
};

// A floor as the slide rule sees it: its open cells and its bounds.
struct SlideGrid {
    OpenCells open;
    GridBounds bounds;
};

// One slide from a cell in a direction.
struct SlideResult {
    // What the reach operations return (see `Reach`): 0 when the slide is refused.
    int reach = 0;
    // Where the cleaner ends: its own cell when the slide is refused or blocked at once.
    GridCell end;
    // The cells the cleaning sweep walks, in order (see `SweptCells`).
    std::vector<GridCell> swept;
    // The cleaner does not move and the obstacle sound plays: the reach is 0, at the edge of
    // the direction or on no window. A slide blocked at once by its neighbour is not refused.
    bool refused = false;
};

// The slide rule: the reach, end cell and swept cells of one move, all from one walk.
SlideResult Slide(const SlideGrid& grid, GridCell from, SlideDirection direction);

// Whether `from` stands on the edge row or column of this direction: row 1, column 1, or the
// floor's bound. A slide from there is refused.
bool AtEdge(GridBounds bounds, GridCell from, SlideDirection direction);

// The parts `Slide` is made of.
//
// What `SwipeController`'s reach operation for this direction returns for a cleaner on
// `from`: 0 when the cleaner stands on the edge row or column of that direction (row 1,
// column 1, or the floor's bound); otherwise the row (Up, Down) or column (Left, Right) of
// the last open cell before the first blocked cell, which is the cleaner's own row or column
// when the neighbour is blocked.
int Reach(const OpenCells& cells, GridBounds bounds, GridCell from, SlideDirection direction);

// The cell the cleaner ends on after a move from `from` whose reach is `reach`: `from`
// itself when the reach is 0 (the move is refused at the edge).
GridCell SlideEnd(GridCell from, SlideDirection direction, int reach);

// The cells the move's cleaning sweep walks, in order: from the cleaner's own cell to the
// reach, both included. At the edge (reach 0) the upward and rightward sweeps walk nothing,
// while the downward and leftward ones walk the cleaner's own cell in row or column 1 and
// then row or column 0. Cells without a window are for the caller to skip, as the sweep does.
std::vector<GridCell> SweptCells(GridCell from, SlideDirection direction, int reach);

}  // namespace telvanor
