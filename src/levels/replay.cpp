/*
 * Plays swipes by running Slide on the floor's grid and striking swept cells from a set of dirty
 * windows, without the solver's move graph.
 */
#include "levels/replay.h"

#include <set>
#include <utility>

#include "rules/start_windows.h"

namespace telvanor {

ReplayResult ReplaySwipes(const FloorLayout& layout, std::span<const SlideDirection> swipes) {
    const SlideGrid grid = layout.ToSlideGrid();
    std::set<std::pair<int, int>> dirty;
    for (GridCell window : layout.grid.Windows()) {
        dirty.insert({window.row, window.column});
    }
    ReplayResult result;
    result.position = StartWindow(layout.number).value_or(GridCell{});
    int played = 0;
    for (SlideDirection swipe : swipes) {
        ++played;
        const SlideResult slide = Slide(grid, result.position, swipe);
        for (GridCell swept : slide.swept) {
            // Erasing returns 1 only for a window still dirty, so later swipes over clean windows
            // cannot overwrite finishedAfter.
            if (dirty.erase({swept.row, swept.column}) > 0 && dirty.empty()) {
                result.finishedAfter = played;
            }
        }
        result.position = slide.end;
    }
    result.dirtyWindows = static_cast<int>(dirty.size());
    return result;
}

}  // namespace telvanor
