/*
 * Checks a building's progress bar and the test for a finished floor on small scenes built in
 * code. Floors are laid out from rows of letters: d is a dirty window, c a clean one and a dot a
 * gap. SetPlace stores the current building and floor, and the first frame sets the bar up from
 * them. From there SliderFiller moves the bar by one window, while NewFloor works it out afresh
 * from the stored place, so the two must agree whenever a floor ends.
 */
#include "floor/floor_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "floor/floor_scene.h"

namespace telvanor {
namespace {

using testing::FloorScene;

glm::vec3 HeadAt(const FloorScene& s) {
    return s.head.Object().GetTransform().LocalPosition();
}

// Building 5 (floors 15 to 19) with 12 windows on each floor, the player at floor 17.
struct BuildingFive : FloorScene {
    BuildingFive() {
        for (int floor = 15; floor <= 19; ++floor) {
            AddFloor(floor, {"dddd", "dddd", "dddd"});
        }
        SetPlace(5, 17);
        // A y and z other than zero, so that the tests can tell a coordinate that is kept from one
        // that is reset.
        head.Object().GetTransform().SetLocalPosition({0.0f, 37.0f, 5.0f});
    }
};

TEST(FloorControllerTest, BarThroughBuildingFiveAtFloorSeventeen) {
    BuildingFive s;
    s.Frame();
    // Five floors of 12 windows make 60, and floors 15 and 16 lie before the current one, which
    // makes 24. The fill is 24 / 60 = 0.4. The marker runs 400 units from -200 to 200, so it
    // stands at -200 + 0.4 * 400 = -40 and moves 400 / 60 for each window.
    EXPECT_EQ(s.floors.CountWindows(5), 60.0f);
    EXPECT_EQ(s.floors.CleanedWindows(5), 24.0f);
    EXPECT_EQ(s.beginText.text, "5");
    EXPECT_EQ(s.endText.text, "6");
    EXPECT_FLOAT_EQ(s.floors.fillAmount, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(s.floors.filledAmount, 0.4f);
    EXPECT_FLOAT_EQ(s.floors.headPosIncrementX, 400.0f / 60.0f);
    EXPECT_FLOAT_EQ(s.floors.headPosX, -40.0f);
    EXPECT_FLOAT_EQ(s.sliderFill.fillAmount, 0.4f);
    // The marker keeps its y and sits at z 0.
    EXPECT_FLOAT_EQ(HeadAt(s).x, -40.0f);
    EXPECT_EQ(HeadAt(s).y, 37.0f);
    EXPECT_EQ(HeadAt(s).z, 0.0f);

    // One window further: the fill and the marker each move by one increment from where they
    // stand.
    s.floors.SliderFiller();
    EXPECT_FLOAT_EQ(s.sliderFill.fillAmount, 0.4f + 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(HeadAt(s).x, -40.0f + 400.0f / 60.0f);
    EXPECT_EQ(HeadAt(s).y, 37.0f);
    // The set-up values stay those of the floor's start.
    EXPECT_FLOAT_EQ(s.floors.filledAmount, 0.4f);
    EXPECT_FLOAT_EQ(s.floors.headPosX, -40.0f);
}

TEST(FloorControllerTest, BarAfterAFloorStandsWhereTheNextSetUpPutsItAndEndsFull) {
    BuildingFive s;
    s.Frame();
    for (int floor = 17; floor <= 19; ++floor) {
        for (int window = 0; window < 12; ++window) {
            s.floors.SliderFiller();
        }
        // Twelve steps add 12 / 60 = 0.2, so the fill reads about 0.6, 0.8 and 1.0 after the three
        // floors, and the marker stands near 40, 120 and 200.
        const float fill = s.sliderFill.fillAmount;
        const float x = HeadAt(s).x;
        s.SetPlace(5, floor + 1);
        s.floors.NewFloor();
        // The left side is computed from the window counts and the right side is a sum of twelve
        // small steps, so they may differ by rounding. A larger gap would make the bar jump when
        // the next floor begins.
        EXPECT_NEAR(s.sliderFill.fillAmount, fill, 1e-5f) << "after floor " << floor;
        EXPECT_NEAR(HeadAt(s).x, x, 1e-3f) << "after floor " << floor;
    }
    // Past the building-end floor: full, marker at +200.
    EXPECT_EQ(s.floors.CleanedWindows(5), 60.0f);
    EXPECT_FLOAT_EQ(s.sliderFill.fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(HeadAt(s).x, 200.0f);
}

TEST(FloorControllerTest, BuildingOneFloorOneStartsEmpty) {
    FloorScene s;
    // Three windows here, as the dot adds none, then three and two: 8 in the building, so a step
    // is 1/8 of the bar and 400 / 8 = 50 units.
    s.AddFloor(1, {"dd", "d."});
    s.AddFloor(2, {"ddd"});
    s.AddFloor(3, {"dd"});
    s.SetPlace(1, 1);
    s.sliderFill.fillAmount = 0.5f;  // whatever the scene's art holds
    // Neither this nor the fill above is a starting value, so the checks for 0 and -200 show that
    // the set-up really writes them.
    s.head.Object().GetTransform().SetLocalPosition({50.0f, 0.0f, 0.0f});
    s.Frame();
    EXPECT_EQ(s.beginText.text, "1");
    EXPECT_EQ(s.endText.text, "2");
    EXPECT_EQ(s.sliderFill.fillAmount, 0.0f);
    EXPECT_EQ(HeadAt(s).x, -200.0f);
    EXPECT_FLOAT_EQ(s.floors.fillAmount, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(s.floors.headPosIncrementX, 50.0f);
}

TEST(FloorControllerTest, CleanedWindowsCountsTheFloorsBeforeTheCurrentOne) {
    FloorScene s;
    s.AddFloor(1, {"dd", "dd"});    // 4
    s.AddFloor(2, {"ccc", "dd."});  // 5, clean and dirty alike
    s.AddFloor(3, {"d"});           // 1
    s.AddFloor(4, {"dddddddd"});    // building 2: never counted for building 1
    s.SetPlace(1, 1);
    s.Frame();
    struct Case {
        int currentFloor;
        float cleaned;
    };
    // The count adds up whole floors below the current one: 4, then 4 + 5 = 9, then 9 + 1 = 10.
    // Floors at or below 1 give 0, and floors past the building's end stay at its full 10.
    const Case cases[] = {
        {-5, 0.0f}, {0, 0.0f},  {1, 0.0f},    {2, 4.0f},
        {3, 9.0f},  {4, 10.0f}, {317, 10.0f}, {1001, 10.0f},
    };
    for (const Case& c : cases) {
        // Only the stored floor changes; CleanedWindows reads it anew at each call, so no further
        // frame is needed. The windows' own state plays no part, as the clean and dirty ones of
        // floor 2 show.
        s.device.preferences.SetInt(keys::CURRENT_FLOOR, c.currentFloor);
        EXPECT_EQ(s.floors.CleanedWindows(1), c.cleaned) << "currentFloor " << c.currentFloor;
    }
    EXPECT_EQ(s.floors.CountWindows(1), 10.0f);
    EXPECT_EQ(s.floors.CountWindows(2), 8.0f);
    // Only regular buildings have windows to count.
    for (int building : {0, -1, 32, 1000, 2000, 3000, 4000}) {
        EXPECT_EQ(s.floors.CountWindows(building), 0.0f) << building;
        EXPECT_EQ(s.floors.CleanedWindows(building), 0.0f) << building;
    }
}

// Four windows count: two from the row and two in the nested group. Each of the other objects
// fails one condition: it is inactive, sits under an inactive parent, lacks the tag or lacks the
// renderer.
TEST(FloorControllerTest, CountsRenderersOfActiveObjectsWhoseTagContainsWindow) {
    FloorScene s;
    GameObject& floor = s.AddFloor(1, {"dc"});  // 2
    GameObject& group = s.scene.Create("group", &floor);
    s.AddWindow(group, 2, 1, "dirtyWindow");   // nested: 3
    s.AddWindow(group, 2, 2, "brokenWindow");  // the tag contains "Window": 4
    s.AddWindow(floor, 3, 1, "dirtyWindow").SetActive(false);
    GameObject& hidden = s.scene.Create("hidden", &floor);
    s.AddWindow(hidden, 3, 2, "dirtyWindow");
    // The window below stays active itself; its inactive parent is enough to leave it out.
    hidden.SetActive(false);
    s.scene.Create("frame", &floor).AddComponent<MeshRenderer>();  // decoration, untagged
    GameObject& sill = s.scene.Create("sill", &floor);
    sill.SetTag("window");  // tag tests are case-sensitive
    sill.AddComponent<MeshRenderer>();
    s.scene.Create("3,3", &floor).SetTag("dirtyWindow");  // no pane: nothing to count
    EXPECT_EQ(s.floors.CountWindows(1), 4.0f);
}

TEST(FloorControllerTest, LabelsNameTheBuildingAndWhatComesNext) {
    struct Case {
        int building;
        const char* begin;
        const char* end;
    };
    // "Epic" follows buildings 3, 6, 9 and 12; from 13 on the next number follows, and after 31
    // there is nothing to name.
    const Case cases[] = {
        {1, "1", "2"},    {2, "2", "3"},      {3, "3", "Epic"}, {4, "4", "5"},    {6, "6", "Epic"},
        {9, "9", "Epic"}, {12, "12", "Epic"}, {13, "13", "14"}, {30, "30", "31"}, {31, "31", ""},
    };
    FloorScene s;
    s.SetPlace(1, 1);
    s.Frame();
    for (const Case& c : cases) {
        s.device.preferences.SetInt(keys::CURRENT_BUILDING, c.building);
        // NewFloor reads the stored building again. This test adds no floors, so the labels must
        // not depend on there being windows to count.
        s.floors.NewFloor();
        EXPECT_EQ(s.beginText.text, c.begin) << c.building;
        EXPECT_EQ(s.endText.text, c.end) << c.building;
    }
}

TEST(FloorControllerTest, EpicBuildingsShowTheirLabelsAtSceneStartAndLeaveTheBarAlone) {
    for (int building : {1000, 2000, 3000, 4000}) {
        FloorScene s;
        s.AddFloorOfWindows(building + 1, 5);
        s.SetPlace(building, building + 1);
        // Arbitrary values that the set-up must leave as they are, unlike in a regular building.
        s.sliderFill.fillAmount = 0.7f;
        s.head.Object().GetTransform().SetLocalPosition({123.0f, 45.0f, 6.0f});
        s.Frame();
        EXPECT_EQ(s.beginText.text, std::to_string(building));
        EXPECT_EQ(s.endText.text, std::to_string(building + 1));
        EXPECT_EQ(s.sliderFill.fillAmount, 0.7f);
        EXPECT_EQ(HeadAt(s), glm::vec3(123.0f, 45.0f, 6.0f));
        // The increments keep their initial zero, since no bar is worked out for these buildings.
        EXPECT_EQ(s.floors.fillAmount, 0.0f);
        EXPECT_EQ(s.floors.headPosIncrementX, 0.0f);
    }
}

TEST(FloorControllerTest, NewFloorAndSliderFillerChangeNothingInAnEpicBuilding) {
    FloorScene s;
    // Building 3 with 4 x 5 = 20 windows. At floor 10 the bar starts at 15 / 20 = 0.75, and five
    // steps of 0.05 fill it.
    for (int floor = 7; floor <= 10; ++floor) {
        s.AddFloorOfWindows(floor, 5);
    }
    s.SetPlace(3, 10);
    s.Frame();
    for (int window = 0; window < 5; ++window) {
        s.floors.SliderFiller();
    }
    ASSERT_FLOAT_EQ(s.sliderFill.fillAmount, 1.0f);
    // The controller's own values are kept too, as a change in them would show only at a later
    // step of the bar.
    const float before[] = {s.floors.fillAmount, s.floors.filledAmount, s.floors.headPosX,
                            s.floors.headPosIncrementX};
    const glm::vec3 headBefore = HeadAt(s);
    for (int building : {1000, 2000, 3000, 4000}) {
        s.SetPlace(building, building + 1);
        s.floors.NewFloor();
        s.floors.SliderFiller();
        // The labels stay those of building 3. Only a scene that starts in an epic building shows
        // that building's labels.
        EXPECT_EQ(s.beginText.text, "3") << building;
        EXPECT_EQ(s.endText.text, "Epic") << building;
        EXPECT_EQ(s.sliderFill.fillAmount, 1.0f) << building;
        EXPECT_EQ(HeadAt(s), headBefore) << building;
        const float after[] = {s.floors.fillAmount, s.floors.filledAmount, s.floors.headPosX,
                               s.floors.headPosIncrementX};
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    }
}

TEST(FloorControllerTest, AfterTheLastBuildingTheBarStandsFullAndStill) {
    // Finishing floor 316 leaves "currentBuilding" at 32, which has no windows: the bar shows
    // building 31 finished; replaying floor 316 from there must not move it past full either.
    const auto check = [](FloorScene& s) {
        EXPECT_EQ(s.beginText.text, "31");
        EXPECT_EQ(s.endText.text, "");
        EXPECT_EQ(s.sliderFill.fillAmount, 1.0f);
        EXPECT_EQ(HeadAt(s).x, 200.0f);
        s.floors.SliderFiller();
        EXPECT_EQ(s.sliderFill.fillAmount, 1.0f);
        EXPECT_EQ(HeadAt(s).x, 200.0f);
        EXPECT_TRUE(std::isfinite(s.floors.fillAmount) && std::isfinite(s.floors.filledAmount) &&
                    std::isfinite(s.floors.headPosX) && std::isfinite(s.floors.headPosIncrementX));
    };
    {
        FloorScene s;
        s.AddFloorOfWindows(316, 3);
        // The game starts with everything finished, so the first set-up alone must show building
        // 31 as full.
        s.SetPlace(32, 317);
        s.Frame();
        check(s);
    }
    {
        FloorScene s;
        s.AddFloorOfWindows(316, 3);
        s.SetPlace(31, 316);
        s.Frame();
        EXPECT_EQ(s.sliderFill.fillAmount, 0.0f);  // floors 299 to 315 are not in this scene
        // Here the same place is reached while the scene runs, from a bar that stood at 0.
        s.SetPlace(32, 317);
        s.floors.NewFloor();
        check(s);
    }
}

// A floor built by a case of the finish-check table.
using FloorBuilder = void (*)(FloorScene&, GameObject& floor);

// A floor is finished when the walk meets at least one active object tagged exactly "cleanWindow"
// and no active one tagged exactly "dirtyWindow". The walk takes in the floor object and nested
// children and leaves out inactive branches. A floor without either tag is therefore not finished,
// and neither is an inactive floor.
TEST(FloorControllerTest, CheckFinishWalksTheFloorIncludingItself) {
    struct Case {
        const char* what;
        std::vector<std::string_view> rows;
        FloorBuilder extra;
        bool finished;
    };
    // For the cases whose rows already say everything.
    const FloorBuilder nothing = [](FloorScene&, GameObject&) {};
    const Case cases[] = {
        {"all clean", {"cc", "cc"}, nothing, true},
        {"one dirty among clean", {"cc", "cd"}, nothing, false},
        {"dirty first in the walk", {"dc", "cc"}, nothing, false},
        {"dirty deep in the hierarchy",
         {"cc"},
         [](FloorScene& s, GameObject& floor) {
             GameObject& outer = s.scene.Create("outer", &floor);
             GameObject& inner = s.scene.Create("inner", &outer);
             s.AddWindow(inner, 3, 3, "dirtyWindow");
         },
         false},
        {"no windows",
         {},
         [](FloorScene& s, GameObject& floor) { s.scene.Create("frame", &floor); },
         false},
        {"the floor object itself dirty",
         {"cc"},
         [](FloorScene&, GameObject& floor) { floor.SetTag("dirtyWindow"); },
         false},
        {"the floor object itself clean, nothing under it",
         {},
         [](FloorScene&, GameObject& floor) { floor.SetTag("cleanWindow"); },
         true},
        {"inactive dirty window",
         {"cc"},
         [](FloorScene& s, GameObject& floor) {
             s.AddWindow(floor, 2, 1, "dirtyWindow").SetActive(false);
         },
         true},
        {"dirty window under an inactive object",
         {"cc"},
         [](FloorScene& s, GameObject& floor) {
             GameObject& hidden = s.scene.Create("hidden", &floor);
             s.AddWindow(hidden, 2, 1, "dirtyWindow");
             hidden.SetActive(false);
         },
         true},
        {"only other window tags",
         {},
         [](FloorScene& s, GameObject& floor) {
             s.AddWindow(floor, 1, 1, "brokenWindow");
             // Tags are compared whole here, so this one neither blocks the finish nor counts as
             // clean. CountWindows differs: there it is enough that the tag contains "Window".
             s.AddWindow(floor, 1, 2, "dirtyWindows");
             s.AddWindow(floor, 1, 3, "cleanWindow2");
         },
         false},
        {"other window tags beside a clean one",
         {"c"},
         [](FloorScene& s, GameObject& floor) {
             s.AddWindow(floor, 2, 1, "dirtyWindows");
             s.AddWindow(floor, 2, 2, "xdirtyWindow");
         },
         true},
        {"a dirty tag without \"Window\" is not a window",
         {"c"},
         [](FloorScene& s, GameObject& floor) { s.AddWindow(floor, 2, 1, "dirty"); },
         true},
        {"inactive floor object",
         {"cc"},
         [](FloorScene&, GameObject& floor) { floor.SetActive(false); },
         false},
    };
    for (const Case& c : cases) {
        FloorScene s;
        s.SetPlace(1, 1);
        GameObject& floor = s.AddFloor(1, c.rows);
        // Runs after the rows are in place and before the first frame, so it can add to the floor
        // or change the floor object itself.
        c.extra(s, floor);
        s.Frame();
        EXPECT_EQ(s.floors.CheckFinish(1), c.finished) << c.what;
    }
}

TEST(FloorControllerTest, CheckFinishOfAFloorTheSceneLacksIsFalse) {
    FloorScene s;
    s.SetPlace(1, 1);
    s.AddFloor(1, {"cc"});
    s.Frame();
    // Shows first that a clean floor is reported as finished in this scene, so the false below
    // comes from floor 2 being absent.
    EXPECT_TRUE(s.floors.CheckFinish(1));
    EXPECT_FALSE(s.floors.CheckFinish(2));
}

TEST(FloorControllerTest, TheMainCamerasControllerIsFoundByItsObjectsName) {
    FloorScene s;
    EXPECT_EQ(FloorController::OnMainCamera(s.scene), &s.floors);
    // The controller is still on the object; the new name alone makes the lookup return null, so
    // callers depend on the camera keeping its name.
    s.camera.SetName("Camera");
    EXPECT_EQ(FloorController::OnMainCamera(s.scene), nullptr);
}

}  // namespace
}  // namespace telvanor
