/*
 * Checks which window a floor's run starts on, using sample floors from the different ranges and
 * numbers that are no floor.
 */
#include "rules/start_windows.h"

#include <gtest/gtest.h>

#include <optional>

#include "floor_text.h"

namespace telvanor {
namespace {

TEST(StartWindow, FindsTheWindowOfEveryKindOfRun) {
    struct Row {
        int floor;
        std::optional<GridCell> window;
    };
    // Neighbours such as 170 and 171, or 247 and 248, pin the places where the answer changes.
    // Numbers around the valid ones, such as 317 and 1002, must give no window rather than a
    // default cell.
    const Row rows[] = {
        {1, GridCell{1, 1}},      {2, GridCell{1, 3}},     {3, GridCell{3, 3}},
        {170, GridCell{5, 1}},    {171, GridCell{1, 6}},   {173, GridCell{1, 6}},
        {174, GridCell{6, 6}},    {247, GridCell{1, 7}},   {248, GridCell{1, 1}},
        {316, GridCell{1, 1}},    {1001, GridCell{1, 8}},  {2001, GridCell{1, 9}},
        {3001, GridCell{28, 17}}, {4001, GridCell{1, 10}}, {0, std::nullopt},
        {317, std::nullopt},      {1000, std::nullopt},    {1002, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StartWindow(row.floor), row.window) << "floor " << row.floor;
    }
}

}  // namespace
}  // namespace telvanor
