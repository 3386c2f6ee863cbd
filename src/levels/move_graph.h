#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "levels/floor_layout.h"
#include "rules/slide_rule.h"

namespace telvanor {

// The moves of one floor as the game's slide rule makes them: for every window the cleaner can
// hang on, where each swipe takes it and which windows the move's sweep cleans. Windows are
// numbered from 0 in the order of FloorGrid::Windows. It is what the solver, the trap check
// and the generator search over, built once per floor from `Slide`.
//
// Only swipes that move the cleaner are kept. A swipe that leaves it in place cleans at most
// its own window, and that window is always clean already: every move's sweep starts on the
// cleaner's own cell, so the start window turns clean with the first move that leaves it, and
// every other window the cleaner stops on was swept as it arrived. The searches therefore count
// the start window clean from the beginning.
class MoveGraph {
  public:
    struct Move {
        SlideDirection direction;
        int to;  // the window the cleaner ends on
        // The windows its sweep cleans, the cleaner's own first: see SweptBy.
        std::size_t firstSwept;
        std::size_t sweptCount;
    };

    // The floor's moves under its own bounds, from its start window.
    explicit MoveGraph(const FloorLayout& layout);
    MoveGraph(const FloorGrid& grid, GridBounds bounds, GridCell start);

    int WindowCount() const { return static_cast<int>(cells_.size()); }
    GridCell CellOf(int window) const { return cells_[static_cast<std::size_t>(window)]; }
    // The index of the window in this cell, or -1.
    int IndexOf(GridCell cell) const;
    // The start window's index, or -1 when the start cell holds no window.
    int Start() const { return start_; }

    std::span<const Move> MovesFrom(int window) const {
        return moves_[static_cast<std::size_t>(window)];
    }
    // The windows the move's sweep cleans, in the order it walks them.
    std::span<const int> SweptBy(const Move& move) const {
        return std::span<const int>(swept_).subspan(move.firstSwept, move.sweptCount);
    }

    // Which windows the cleaner can stop on, starting from the start window.
    std::vector<bool> StopsReachableFromStart() const;
    // Whether every stop reachable from the start leads back to the start, so that the stops
    // form one strongly connected graph.
    bool StopsStronglyConnected() const;
    // Which windows some move from a stop reachable from the start sweeps (the start window
    // counts as swept).
    std::vector<bool> SweepableWindows() const;
    bool EveryWindowSweepable() const;

  private:
    std::vector<GridCell> cells_;
    std::vector<int> indexOfCell_;  // by (row - 1) * columns_ + (column - 1)
    int columns_ = 0;
    int start_ = -1;
    std::vector<std::vector<Move>> moves_;
    std::vector<int> swept_;  // the sweeps of all moves, one after another
};

}  // namespace telvanor
