/*
 * Works out once, for every window of a grid, where each slide ends and which windows it sweeps,
 * then answers reachability questions from that table. The constructor numbers the windows, fills
 * the cell lookup and only then records moves, since these refer to windows by index. The queries
 * walk the recorded moves from the start window and change nothing. Without a start window nothing
 * is reachable and both yes-or-no checks fail.
 */
#include "levels/move_graph.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "rules/start_windows.h"

namespace telvanor {

namespace {

// Marks every window reachable from `from` over the moves given by `next`.
template <typename Next>
std::vector<bool> Reachable(int windows, int from, Next&& next) {
    std::vector<bool> seen(static_cast<std::size_t>(windows), false);
    if (from < 0) {
        return seen;
    }
    std::vector<int> todo{from};
    seen[static_cast<std::size_t>(from)] = true;
    while (!todo.empty()) {
        int window = todo.back();
        todo.pop_back();
        next(window, [&](int to) {
            if (!seen[static_cast<std::size_t>(to)]) {
                seen[static_cast<std::size_t>(to)] = true;
                todo.push_back(to);
            }
        });
    }
    return seen;
}

}  // namespace

MoveGraph::MoveGraph(const FloorLayout& layout)
    : MoveGraph(layout.grid, BoundsOfFloor(layout.number),
                StartWindow(layout.number).value_or(GridCell{})) {}

MoveGraph::MoveGraph(const FloorGrid& grid, GridBounds bounds, GridCell start)
    : cells_(grid.Windows()),
      indexOfCell_(static_cast<std::size_t>(grid.Rows() * grid.Columns()), -1),
      columns_(grid.Columns()) {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        GridCell cell = cells_[i];
        // Row by row from 0: with four columns, row 2, column 3 lands at 1 * 4 + 2 = 6. Cells
        // without a window keep -1.
        indexOfCell_[static_cast<std::size_t>((cell.row - 1) * columns_ + (cell.column - 1))] =
            static_cast<int>(i);
    }
    start_ = IndexOf(start);
    const SlideGrid slideGrid{grid.ToOpenCells(), bounds};
    moves_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        moves_[i].reserve(std::size(SLIDE_DIRECTIONS));
        for (SlideDirection direction : SLIDE_DIRECTIONS) {
            const SlideResult slide = Slide(slideGrid, cells_[i], direction);
            if (slide.end == cells_[i]) {
                continue;
            }
            // The sweep is stored as an offset because `swept_` may reallocate as it grows. If it
            // holds 7 entries and this slide adds 3, the move gets firstSwept 7 and sweptCount 3.
            Move move{direction, IndexOf(slide.end), swept_.size(), 0};
            for (GridCell swept : slide.swept) {
                if (int window = IndexOf(swept); window >= 0) {
                    swept_.push_back(window);
                }
            }
            move.sweptCount = swept_.size() - move.firstSwept;
            moves_[i].push_back(move);
        }
    }
}

int MoveGraph::IndexOf(GridCell cell) const {
    // The column needs its own upper limit: with four columns, column 5 of row 1 would otherwise
    // read row 2, column 1. A row past the last is caught by the size test below.
    if (cell.row < 1 || cell.column < 1 || cell.column > columns_) {
        return -1;
    }
    std::size_t at = static_cast<std::size_t>((cell.row - 1) * columns_ + (cell.column - 1));
    return at < indexOfCell_.size() ? indexOfCell_[at] : -1;
}

std::vector<bool> MoveGraph::StopsReachableFromStart() const {
    return Reachable(WindowCount(), start_, [&](int window, auto&& visit) {
        for (const Move& move : MovesFrom(window)) {
            // Only the window where a move ends is visited; those it merely passes over are not
            // stops.
            visit(move.to);
        }
    });
}

bool MoveGraph::StopsStronglyConnected() const {
    if (start_ < 0) {
        return false;
    }
    // The moves reversed: walking them from the start finds every window that can get back to it.
    std::vector<std::vector<int>> into(cells_.size());
    for (std::size_t from = 0; from < cells_.size(); ++from) {
        for (const Move& move : moves_[from]) {
            into[static_cast<std::size_t>(move.to)].push_back(static_cast<int>(from));
        }
    }
    const std::vector<bool> forward = StopsReachableFromStart();
    const std::vector<bool> backward =
        Reachable(WindowCount(), start_, [&](int window, auto&& visit) {
            for (int from : into[static_cast<std::size_t>(window)]) {
                visit(from);
            }
        });
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Windows the cleaner cannot stop on are ignored. With moves 0 to 1 and 1 to 2 and none
        // back, start 0 reaches 2, but 2 is not in `backward`, so the answer is false.
        if (forward[i] && !backward[i]) {
            return false;
        }
    }
    return true;
}

std::vector<bool> MoveGraph::SweepableWindows() const {
    std::vector<bool> swept(cells_.size(), false);
    if (start_ < 0) {
        return swept;
    }
    const std::vector<bool> stops = StopsReachableFromStart();
    // Marked by hand, since no move may leave the start.
    swept[static_cast<std::size_t>(start_)] = true;
    for (std::size_t from = 0; from < cells_.size(); ++from) {
        if (!stops[from]) {
            continue;
        }
        for (const Move& move : moves_[from]) {
            for (int window : SweptBy(move)) {
                swept[static_cast<std::size_t>(window)] = true;
            }
        }
    }
    return swept;
}

bool MoveGraph::EveryWindowSweepable() const {
    const std::vector<bool> swept = SweepableWindows();
    // The start test matters for a grid without windows, where the search for an unswept one finds
    // nothing.
    return start_ >= 0 && std::find(swept.begin(), swept.end(), false) == swept.end();
}

}  // namespace telvanor
