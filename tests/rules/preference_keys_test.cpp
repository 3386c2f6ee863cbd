/*
 * Checks the repair of stored game settings at two levels: single values judged by their key, then
 * a whole store judged together. The first tests feed ValidValue numbers around the edges of the
 * valid ranges. The last gives ValidStoredValues a map and compares the list of fixes, where the
 * right building depends on the floor and not just on its own range. The tests share no state and
 * need no order.
 */
#include "rules/preference_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>

namespace telvanor {
namespace {

// The extremes of every key: the value the game reads for each stored value.
TEST(ValidValue, TakesEveryKeysExtremesToTheNearestValueTheGameWrites) {
    struct Row {
        std::string key;
        std::int32_t stored;
        std::int32_t valid;
    };
    // Past the ordinary range a value does not go to the numerically nearest valid one: floor 1003
    // falls back to 317, although 1002 is valid and closer. The level's bounds lie one below the
    // floor's: 0 to 316 against 1 to 317, and 4001 against 4002.
    const Row rows[] = {
        {"currentFloor", INT_MIN, 1},    {"currentFloor", -1, 1},
        {"currentFloor", 0, 1},          {"currentFloor", 1, 1},
        {"currentFloor", 316, 316},      {"currentFloor", 317, 317},  // after the last floor
        {"currentFloor", 318, 317},      {"currentFloor", 1000, 317},
        {"currentFloor", 1001, 1001},                                   // an epic floor
        {"currentFloor", 1002, 1002},                                   // one just finished
        {"currentFloor", 1003, 317},     {"currentFloor", 4002, 4002},  // the largest valid
        {"currentFloor", 4003, 317},     {"currentFloor", INT_MAX, 317},

        {"currentLevel", INT_MIN, 0},    {"currentLevel", -1, 0},
        {"currentLevel", 0, 0},          {"currentLevel", 316, 316},
        {"currentLevel", 317, 316},      {"currentLevel", 4001, 4001},  // the largest valid
        {"currentLevel", 4002, 316},     {"currentLevel", INT_MAX, 316},

        {"currentBuilding", INT_MIN, 1}, {"currentBuilding", -1, 1},
        {"currentBuilding", 0, 1},       {"currentBuilding", 32, 32},
        {"currentBuilding", 33, 32},     {"currentBuilding", 2000, 2000},
        {"currentBuilding", 4000, 4000},  // the largest valid
        {"currentBuilding", 4001, 32},   {"currentBuilding", INT_MAX, 32},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(keys::ValidValue(row.key, row.stored), row.valid)
            << row.key << " = " << row.stored;
    }
}

// A switch is not clamped: 2 and INT_MAX become 0, not 1. A time keeps any of the non-negative
// values tried and turns a negative one into 0.
TEST(ValidValue, KeepsSwitchesOnOrOffAndTimesWithinRange) {
    const std::string switches[] = {"sound",  "haptic",   "initial",
                                    "floor1", "floor316", "floor4001"};
    for (const std::string& key : switches) {
        struct Row {
            std::int32_t stored;
            std::int32_t valid;
        };
        for (const Row row :
             {Row{INT_MIN, 0}, Row{-1, 0}, Row{0, 0}, Row{1, 1}, Row{2, 0}, Row{INT_MAX, 0}}) {
            EXPECT_EQ(keys::ValidValue(key, row.stored), row.valid) << key << " = " << row.stored;
        }
    }
    const std::string times[] = {"inGameTime", "installTime", "12startTime", "12endTime",
                                 "-3endTime"};
    for (const std::string& key : times) {
        struct Row {
            std::int32_t stored;
            std::int32_t valid;
        };
        for (const Row row : {Row{INT_MIN, 0}, Row{-1, 0}, Row{0, 0}, Row{INT_MAX, INT_MAX}}) {
            EXPECT_EQ(keys::ValidValue(key, row.stored), row.valid) << key << " = " << row.stored;
        }
    }
    // Keys whose value the game never reads, or not the game's: any value.
    for (const std::string key : {"600logged", "floorplan", "startTime", "x12endTime", ""}) {
        // The time rule would turn -1 into 0 and the switch rule would turn 2 into 0, so a key
        // wrongly matched to either shows up here.
        for (const std::int32_t value : {INT_MIN, -1, 0, 2, INT_MAX}) {
            EXPECT_EQ(keys::ValidValue(key, value), value) << key << " = " << value;
        }
    }
}

// The building goes with the floor, and only what is wrong is rewritten.
TEST(ValidStoredValues, BringsTheBuildingAlongWithTheFloor) {
    using Stored = std::map<std::string, std::int32_t, std::less<>>;
    using keys::StoredValueFix;
    struct Case {
        const char* what;
        Stored stored;
        // Each fix holds the key, the stored value and the value to write. Vectors compare in
        // order, and the fixes are expected in key order, so currentBuilding comes before the
        // currentFloor it depends on.
        std::vector<StoredValueFix> fixes;
    };
    // The building is judged against the repaired floor: INT_MIN becomes floor 1, so building 7
    // becomes 1. Floor 316 turns INT_MAX into 31, where ValidValue alone would give 32. An absent
    // building gets no fix, as in the last case.
    const Case cases[] = {
        {"a valid store", {{"currentFloor", 5}, {"currentBuilding", 2}, {"sound", 0}}, {}},
        {"the finished game", {{"currentFloor", 317}, {"currentBuilding", 32}}, {}},
        {"a finished epic floor", {{"currentFloor", 1002}, {"currentBuilding", 1000}}, {}},
        {"an empty store", {}, {}},
        {"the floor overflows",
         {{"currentFloor", INT_MIN}, {"currentBuilding", 7}},
         {{"currentBuilding", 7, 1}, {"currentFloor", INT_MIN, 1}}},
        {"the building runs past the last",
         {{"currentFloor", 316}, {"currentBuilding", INT_MAX}},
         {{"currentBuilding", INT_MAX, 31}}},
        {"killed between Next's two writes into a detour",
         {{"currentFloor", 11}, {"currentBuilding", 1000}},
         {{"currentBuilding", 1000, 4}}},
        {"the floor missing: the first launch writes 1",
         {{"currentBuilding", 9}},
         {{"currentBuilding", 9, 1}}},
        {"every kind at once",
         {{"currentFloor", 1}, {"sound", 7}, {"12endTime", -1}, {"600logged", 5}},
         {{"12endTime", -1, 0}, {"sound", 7, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys::ValidStoredValues(c.stored), c.fixes) << c.what;
    }
}

}  // namespace
}  // namespace telvanor
