/*
 * Checks what the dialog after a finished floor shows, from the floor number alone. Each case
 * holds a complete set of looks, and the test compares it field by field with the answer of
 * WinDialogFor.
 */
#include "rules/win_dialog_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace telvanor {
namespace {

// The kinds differ in more than the title. A building's end has three effects and raises the
// building, a milestone or epic floor has two and does not, and any other number pops nothing up.
TEST(WinDialogRule, EachKindOfFinishedFloorHasItsOwnDialog) {
    struct Case {
        int floor;
        WinDialogLooks looks;
    };
    // Neighbours guard the limits: 37 is plain although the title at 38 names floors 37-38, 315 is
    // plain just before the building end at 316, and 1002 is plain right after the epic floor
    // 1001.
    const Case cases[] = {
        // Building ends: the building is raised; the four before a detour unlock it.
        {3, {true, false, true, "Building 1", WinSound::Building, 3, true}},
        {10, {true, true, true, "Epic Building", WinSound::Building, 3, true}},
        {24, {true, true, true, "Epic Building", WinSound::Building, 3, true}},
        {43, {true, true, true, "Epic Building", WinSound::Building, 3, true}},
        {67, {true, true, true, "Epic Building", WinSound::Building, 3, true}},
        {75, {true, false, true, "Building 13", WinSound::Building, 3, true}},
        {316, {true, false, true, "Building 31", WinSound::Building, 3, true}},
        // Milestones and epic floors: a title, two effects, the building kept.
        {38, {false, false, true, "Floors 37-38", WinSound::Floor, 2, true}},
        {313, {false, false, true, "Floors 311-313", WinSound::Floor, 2, true}},
        {1001, {false, false, true, "Epic Building", WinSound::Floor, 2, true}},
        {4001, {false, false, true, "Epic Building", WinSound::Floor, 2, true}},
        // Plain floors, and any number the store may hold that is no floor: no dialog.
        {1, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {37, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {315, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {0, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {317, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {1000, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
        {1002, {false, false, false, "", WinSound::EmptyFloor, 0, false}},
    };
    for (const Case& c : cases) {
        // The trace adds the floor number to each failure below, since the compared fields do not
        // hold it.
        SCOPED_TRACE("floor " + std::to_string(c.floor));
        const WinDialogLooks looks = WinDialogFor(c.floor);
        EXPECT_EQ(looks.raisesBuilding, c.looks.raisesBuilding);
        EXPECT_EQ(looks.unlocksEpic, c.looks.unlocksEpic);
        EXPECT_EQ(looks.showsTitle, c.looks.showsTitle);
        EXPECT_EQ(looks.title, c.looks.title);
        EXPECT_EQ(looks.sound, c.looks.sound);
        EXPECT_EQ(looks.effects, c.looks.effects);
        EXPECT_EQ(looks.popsUp, c.looks.popsUp);
    }
}

}  // namespace
}  // namespace telvanor
