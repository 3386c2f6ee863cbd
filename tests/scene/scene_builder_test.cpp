/*
 * Builds the whole game scene from the shipped floor layouts and checks what other code relies on:
 * object names and tags, the wiring between controllers, and the state after the first frames. The
 * fixture puts a recording platform under a fresh runtime for each test and keeps the pointers
 * that BuildGameScene returns. The last test places the cleaner at windows of every shipped floor
 * and compares the reach the controller finds in the scene with the reach computed from the layout
 * grid.
 */
#include "scene/scene_builder.h"

#include <gtest/gtest.h>

#include "app/data_files.h"
#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "host/recording_platform.h"
#include "levels/floors_file.h"
#include "platform/contacts.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "rules/catalogue.h"
#include "rules/slide_rule.h"
#include "scene/flag_reset.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"
#include "ui/sound_manager.h"

namespace telvanor {
namespace {

// The shared flags are reset before the scene is built and again afterwards, so state outside the
// fixture does not leak from one test into the next.
class SceneBuilderTest : public ::testing::Test {
  protected:
    // Declared before the runtime, so it is destroyed after the runtime that was given its
    // platform.
    RecordingPlatform device;
    Runtime runtime;
    GameScene game;

    void SetUp() override {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        game = BuildGameScene(runtime.GetScene(), ShippedFloorLayouts());
    }
    void TearDown() override { ResetSharedFlags(); }
    Scene& scene() { return runtime.GetScene(); }
};

// A comma in an object's name marks it as a window. Such objects must carry the dirtyWindow tag,
// and the others must not have "Window" anywhere in theirs, so name and tag pick out the same
// objects.
TEST_F(SceneBuilderTest, EveryFloorFollowsTheNamingContract) {
    for (int building = 1; building <= catalogue::BUILDING_COUNT; ++building) {
        EXPECT_NE(scene().Find(catalogue::BuildingObjectName(building)), nullptr) << building;
    }
    for (const auto& [number, layout] : ShippedFloorLayouts()) {
        GameObject* floor = scene().Find(catalogue::FloorObjectName(number));
        ASSERT_NE(floor, nullptr) << number;
        int windows = 0;
        for (GameObject* object : Scene::ActiveDescendants(*floor)) {
            if (object->Name().find(',') == std::string::npos) {
                EXPECT_EQ(object->Tag().find("Window"), std::string::npos) << object->Name();
                continue;
            }
            ++windows;
            EXPECT_EQ(object->Tag(), "dirtyWindow");
            EXPECT_EQ(object->Components().size(), 2u);  // its pane and its collider
            EXPECT_NE(object->GetComponent<MeshRenderer>(), nullptr);
            EXPECT_NE(object->GetComponent<Collider>(), nullptr);
        }
        // The loop above checks only the windows it finds; this count catches missing or extra
        // ones.
        EXPECT_EQ(windows, layout.grid.WindowCount()) << number;
    }
}

TEST_F(SceneBuilderTest, TheMainCameraCarriesEveryControllerWithItsFieldsWired) {
    GameObject* camera = scene().Find("Main Camera");
    ASSERT_EQ(camera, game.mainCamera);
    EXPECT_EQ(camera->Parent(), nullptr);
    EXPECT_NE(camera->GetComponent<SwipeController>(), nullptr);
    EXPECT_NE(camera->GetComponent<FloorController>(), nullptr);
    EXPECT_NE(camera->GetComponent<ButtonHandler>(), nullptr);
    EXPECT_NE(camera->GetComponent<CameraController>(), nullptr);
    EXPECT_NE(camera->GetComponent<SoundManager>(), nullptr);
    EXPECT_NE(camera->GetComponent<CleanerController>(), nullptr);
    // These compare pointers, not names: two controllers that refer to the same dialog, slider
    // head or cleaner must share one object, or one would act on something the other does not see.
    EXPECT_EQ(game.swipe->winDialog, game.buttons->finishDialog);
    EXPECT_EQ(game.swipe->sliderHead, &game.floorController->Head->Object());
    EXPECT_EQ(game.camera->cleaner, game.swipe->cleaner);
    EXPECT_EQ(game.cleanerController->cleaner, game.swipe->cleaner);
    EXPECT_NE(game.cleanerController->tutoHand, nullptr);
    EXPECT_NE(game.swipe->cleanPartic, nullptr);
    EXPECT_EQ(scene().Find("cleanPartic"), nullptr);  // templates are out of the lookups
}

TEST_F(SceneBuilderTest, TheSceneStartsOnTheHomeScreenOfTheStoredBuilding) {
    // Frames 0 to 89 at 60 a second cover about 1.48 seconds of game time before the camera is
    // compared with the view of building 1.
    for (int frame = 0; frame < 90; ++frame) {
        runtime.RunFrame(frame / 60.0);
    }
    EXPECT_EQ(device.preferences.GetInt("currentFloor"), 1);
    EXPECT_FALSE(ButtonHandler::PlayPressed);
    const auto* view = CameraController::FindBuildingView(1);
    ASSERT_NE(view, nullptr);
    const glm::vec3 at = game.mainCamera->GetTransform().Position();
    EXPECT_NEAR(at.x, view->cameraPosition.x, 1e-3);
    EXPECT_NEAR(at.y, view->cameraPosition.y, 1e-3);
}

// The controller's reach, read from the scene's names, and the solver's, read from the file,
// are the same rule: check them against each other on every shipped floor.
TEST_F(SceneBuilderTest, TheScenesReachAgreesWithTheSlideRuleOnEveryFloor) {
    // The first frame starts the scene before the controller is questioned.
    runtime.RunFrame(0.0);
    SwipeController& swipe = *game.swipe;
    for (const auto& [number, layout] : ShippedFloorLayouts()) {
        // The check calls below take no floor number; the floor under test is passed through this
        // stored value.
        device.preferences.SetInt("currentFloor", number);
        GameObject* floor = scene().Find(catalogue::FloorObjectName(number));
        const OpenCells cells = layout.grid.ToOpenCells();
        const GridBounds bounds = BoundsOfFloor(number);
        const std::vector<GridCell> windows = layout.grid.Windows();
        // Every window of the small floors; a spread of a dozen on the larger ones.
        const std::size_t stride = windows.size() > 16 ? windows.size() / 12 : 1;
        // With 16 windows or fewer the stride is 1. With 40 it is 40 / 12 = 3, which visits
        // indices 0, 3 and so on to 39, 14 windows in all.
        for (std::size_t i = 0; i < windows.size(); i += stride) {
            const GridCell cell = windows[i];
            GameObject* window = nullptr;
            for (GameObject* o : Scene::ActiveDescendants(*floor)) {
                if (o->Name() == catalogue::WindowName(cell.row, cell.column)) {
                    window = o;
                }
            }
            ASSERT_NE(window, nullptr);
            const glm::vec3 p = window->GetTransform().Position();
            // The cleaner stands 1.25 below the window's position and 1 in front of it along
            // negative z. The controller has to turn that position back into the window's row and
            // column.
            game.cleaner->GetTransform().SetPosition({p.x, p.y - 1.25f, p.z - 1.0f});
            // Asserted and not just expected: if the controller read another cell, the reach
            // comparisons below would be about two different starting points.
            ASSERT_EQ(swipe.CurrentPositionRow(), cell.row) << number;
            ASSERT_EQ(swipe.CurrentPositionColumn(), cell.column) << number;
            ASSERT_TRUE(swipe.CurrentPosition() == cell) << number;
            EXPECT_EQ(swipe.CheckUpMoveable(), Reach(cells, bounds, cell, SlideDirection::Up));
            EXPECT_EQ(swipe.CheckDownMoveable(), Reach(cells, bounds, cell, SlideDirection::Down));
            EXPECT_EQ(swipe.CheckLeftMoveable(), Reach(cells, bounds, cell, SlideDirection::Left));
            EXPECT_EQ(swipe.CheckRightMoveable(),
                      Reach(cells, bounds, cell, SlideDirection::Right));
        }
    }
}

}  // namespace
}  // namespace telvanor
