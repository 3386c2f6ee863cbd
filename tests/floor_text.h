#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "levels/floor_layout.h"
#include "rules/slide_rule.h"

namespace telvanor {

// So that failed expectations show cells as "2,3".
inline void PrintTo(GridCell cell, std::ostream* out) {
    *out << cell.row << ',' << cell.column;
}

}  // namespace telvanor

// Floors for tests, written as in the floors file: rows of o, x and ., the top row first.
namespace telvanor::testing {

inline FloorGrid GridFromRows(std::initializer_list<std::string_view> rows) {
    const int rowCount = static_cast<int>(rows.size());
    const int columns = rowCount == 0 ? 0 : static_cast<int>(rows.begin()->size());
    FloorGrid grid(rowCount, columns);
    int row = rowCount;
    for (std::string_view text : rows) {
        for (int column = 1; column <= columns; ++column) {
            grid.Set({row, column}, *CellKindOfChar(text[static_cast<std::size_t>(column - 1)]));
        }
        --row;
    }
    return grid;
}

inline FloorLayout LayoutFromRows(int number, std::initializer_list<std::string_view> rows) {
    FloorLayout layout;
    layout.number = number;
    layout.grid = GridFromRows(rows);
    return layout;
}

}  // namespace telvanor::testing
