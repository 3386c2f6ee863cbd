#include "rules/progress_bar_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace telvanor {
namespace {

TEST(ProgressBarRule, LabelsAndCountsByTheStoredBuilding) {
    struct Case {
        int building;
        ProgressBarLooks looks;
    };
    const Case cases[] = {
        {1, {"1", "2", 1, false, false}},
        {3, {"3", "Epic", 3, false, false}},
        {12, {"12", "Epic", 12, false, false}},
        {13, {"13", "14", 13, false, false}},
        {30, {"30", "31", 30, false, false}},
        {31, {"31", "", 31, false, false}},
        // After the last building's end: building 31, finished.
        {32, {"31", "", 31, false, true}},
        // An epic building writes its labels only.
        {1000, {"1000", "1001", 0, true, false}},
        {4000, {"4000", "4001", 0, true, false}},
        // Numbers the game never stores: no windows to count.
        {33, {"33", "34", 0, false, false}},
        {0, {"0", "1", 0, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("building " + std::to_string(c.building));
        const ProgressBarLooks looks = ProgressBarFor(c.building);
        EXPECT_EQ(looks.beginLabel, c.looks.beginLabel);
        EXPECT_EQ(looks.endLabel, c.looks.endLabel);
        EXPECT_EQ(looks.building, c.looks.building);
        EXPECT_EQ(looks.labelsOnly, c.looks.labelsOnly);
        EXPECT_EQ(looks.standsFull, c.looks.standsFull);
    }
}

}  // namespace
}  // namespace telvanor
