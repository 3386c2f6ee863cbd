#include "ui/camera_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <glm/geometric.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/initializer.h"
#include "host/recording_platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "rules/catalogue.h"
#include "scene/flag_reset.h"
#include "ui/button_handler.h"
#include "ui/menu_fixture.h"

namespace telvanor {
namespace {

constexpr double STEP = 1.0 / 64.0;

// Where building objects 1 to 6 stand: their floor views take the camera's x from here.
constexpr float BUILDING_X[] = {-38.5f, -24.25f, -9.0f, 10.25f, 28.5f, 47.5f};
// Buildings 7 on stand far from their floor views' own x, so a view that wrongly read the
// object's x would show.
float BuildingObjectX(int building) {
    return building <= 6 ? BUILDING_X[building - 1] : 1000.0f + static_cast<float>(building);
}

constexpr glm::vec3 CAMERA_START{0.0f, 1.0f, -40.0f};
constexpr glm::vec3 CRANE_START{5.0f, 20.0f, 2.0f};
constexpr glm::vec3 CLEANER_START{0.0f, -8.0f, -1.0f};  // under the crane, in front of a window

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected) {
    if (glm::distance(actual, expected) <= 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// The objects the camera works with, as the game's scene holds them: the 31 building objects,
// the main camera's object with ButtonHandler (for the crane parts) and CameraController, and
// the crane with its two parts and the cleaner hanging from it. The store holds the building
// to start at; the scene starts in the first frame.
class CameraScene {
  public:
    explicit CameraScene(std::optional<int> storedBuilding, double frameStep = STEP)
        : step(frameStep) {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        if (storedBuilding) {
            device.preferences.SetInt("currentBuilding", *storedBuilding);
        }
        Scene& scene = runtime.GetScene();
        for (int b = 1; b <= catalogue::BUILDING_COUNT; ++b) {
            scene.Create(catalogue::BuildingObjectName(b))
                .GetTransform()
                .SetPosition({BuildingObjectX(b), 4.0f, 6.0f});
        }
        mainCamera = &scene.Create("Main Camera");
        mainCamera->AddComponent<Camera>();
        mainCamera->GetTransform().SetPosition(CAMERA_START);
        buttons = &mainCamera->AddComponent<ButtonHandler>();
        camera = &mainCamera->AddComponent<CameraController>();

        crane = &scene.Create("crane");
        crane->GetTransform().SetPosition(CRANE_START);
        testing::GiveMenu(scene, *buttons, crane);
        cleaner = &scene.Create("cleaner", crane);
        cleaner->GetTransform().SetLocalPosition(CLEANER_START);
        camera->crane = crane;
        camera->cleaner = cleaner;
    }
    CameraScene(const CameraScene&) = delete;
    CameraScene& operator=(const CameraScene&) = delete;
    ~CameraScene() { ResetSharedFlags(); }

    void Frame() { runtime.RunFrame(static_cast<double>(frames++) * step); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // Runs every frame up to and including the one at `time`.
    void RunUntil(double time) {
        while (static_cast<double>(frames) * step <= time + 1e-9) {
            Frame();
        }
    }
    double NextFrameTime() const { return static_cast<double>(frames) * step; }

    glm::vec3 CameraPosition() const { return mainCamera->GetTransform().Position(); }
    glm::vec3 CameraRotation() const { return mainCamera->GetTransform().LocalEulerAngles(); }
    glm::vec3 CranePosition() const { return crane->GetTransform().Position(); }
    glm::vec3 CleanerLocal() const { return cleaner->GetTransform().LocalPosition(); }
    bool CranePartsShown() const {
        return buttons->cranePart1->ActiveSelf() && buttons->cranePart2->ActiveSelf();
    }
    bool CranePartsHidden() const {
        return !buttons->cranePart1->ActiveSelf() && !buttons->cranePart2->ActiveSelf();
    }
    std::size_t RunningSequences() { return runtime.Sequences().WaitingCount(); }
    const std::vector<std::string>& LogLines() const { return device.log.Lines(); }

    // Whether the camera and the crane stand as the building's home screen view has them.
    ::testing::AssertionResult ShowsBuilding(int building) const {
        const CameraController::BuildingView* view = CameraController::FindBuildingView(building);
        if (view == nullptr) {
            return ::testing::AssertionFailure() << "building " << building << " has no view";
        }
        if (auto r = Near(CameraPosition(), view->cameraPosition); !r) {
            return r << " (camera, building " << building << ")";
        }
        if (auto r = Near(CameraRotation(), {view->cameraPitch, 0.0f, 0.0f}); !r) {
            return r << " (camera rotation, building " << building << ")";
        }
        if (auto r = Near(CranePosition(), view->cranePosition); !r) {
            return r << " (crane, building " << building << ")";
        }
        return ::testing::AssertionSuccess();
    }

    RecordingPlatform device;  // declared before the runtime, which reaches it to the end
    Runtime runtime;
    double step;
    std::uint64_t frames = 0;
    GameObject* mainCamera = nullptr;
    ButtonHandler* buttons = nullptr;
    CameraController* camera = nullptr;
    GameObject* crane = nullptr;
    GameObject* cleaner = nullptr;
};

TEST(CameraControllerTest, SceneStartFliesToTheStoredBuildingsHomeScreenView) {
    struct Case {
        int building;
        glm::vec3 cameraPosition;
        float pitch;
        glm::vec3 cranePosition;
        bool epic;
    };
    const Case cases[] = {
        {1, {-37.77f, 38.68f, -16.3f}, 44.351f, {-38.21f, 32.7f, 1.18f}, false},
        {6, {47.7f, 57.3f, -17.2f}, 53.086f, {47.26f, 51.0f, 0.0f}, false},
        {10, {132.66f, 99.52f, -19.56f}, 50.0f, {132.22f, 93.27f, -3.224f}, false},
        {31, {716.18f, 371.75f, -37.326f}, 55.0f, {715.74f, 362.05f, -19.35f}, false},
        {1000, {-25.66f, 401.2f, -16.69f}, 0.0f, {-26.1f, 410.9f, 0.7899987f}, true},
        {4000, {262.0f, 410.3f, -30.0f}, 0.0f, {262.5f, 421.2f, -2.1f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("building " + std::to_string(c.building));
        CameraScene game(c.building);
        ButtonHandler::PlayPressed = true;

        game.Frame();  // the scene starts at 0 s
        EXPECT_EQ(game.camera->currentBuild, c.building);
        EXPECT_EQ(game.LogLines(),
                  std::vector<std::string>{"movetobuilding:" + std::to_string(c.building)});
        EXPECT_FALSE(ButtonHandler::PlayPressed);  // the home screen
        // The crane parts go at once on an epic building and are left alone on a regular one.
        EXPECT_TRUE(c.epic ? game.CranePartsHidden() : game.CranePartsShown());

        game.RunUntil(0.399);
        EXPECT_FALSE(Near(game.CleanerLocal(), CameraController::CLEANER_AWAY_POSITION));
        game.Frame();  // the first frame past 0.4 s
        EXPECT_TRUE(Near(game.CleanerLocal(), {0.0f, -750.0f, -13.0f}));  // in the crane's space

        game.RunUntil(1.0 - STEP);
        EXPECT_FALSE(Near(game.CameraPosition(), c.cameraPosition));
        EXPECT_FALSE(Near(game.CranePosition(), c.cranePosition));
        EXPECT_EQ(game.RunningSequences(), 1u);

        game.Frame();  // 1 s
        EXPECT_TRUE(Near(game.CameraPosition(), c.cameraPosition));
        EXPECT_TRUE(Near(game.CameraRotation(), {c.pitch, 0.0f, 0.0f}));
        EXPECT_TRUE(Near(game.CranePosition(), c.cranePosition));
        EXPECT_EQ(game.RunningSequences(), 0u);
        EXPECT_EQ(game.device.preferences.GetInt("currentBuilding"), c.building);
    }
}

TEST(CameraControllerTest, AFirstLaunchOpensOnBuildingOneWhereverTheInitializerStands) {
    CameraScene game(std::nullopt);
    game.runtime.GetScene().Create("initializer").AddComponent<Initializer>();  // added last
    game.RunUntil(1.0);
    EXPECT_EQ(game.camera->currentBuild, 1);
    EXPECT_EQ(game.LogLines(), std::vector<std::string>{"movetobuilding:1"});
    EXPECT_TRUE(game.ShowsBuilding(1));
}

TEST(CameraControllerTest, AtSixtyFramesASecondTheTravelTakesSixtyFrames) {
    CameraScene game(3, 1.0 / 60.0);
    game.Frames(24);  // 0 to 23/60 s
    EXPECT_FALSE(Near(game.CleanerLocal(), CameraController::CLEANER_AWAY_POSITION));
    game.Frame();  // 0.4 s
    EXPECT_TRUE(Near(game.CleanerLocal(), CameraController::CLEANER_AWAY_POSITION));
    game.Frames(35);  // to 59/60 s
    EXPECT_FALSE(game.ShowsBuilding(3));
    EXPECT_EQ(game.RunningSequences(), 1u);
    game.Frame();  // 1 s
    EXPECT_TRUE(game.ShowsBuilding(3));
    EXPECT_EQ(game.RunningSequences(), 0u);
}

TEST(CameraControllerTest, TheFinishedGameOpensOnTheLastBuilding) {
    // "currentBuilding" 32 follows the last building's end floor.
    CameraScene game(32);
    game.Frame();
    EXPECT_EQ(game.LogLines(), std::vector<std::string>{"movetobuilding:31"});
    EXPECT_EQ(game.camera->currentBuild, 31);
    game.RunUntil(game.NextFrameTime() + 1.0);
    EXPECT_TRUE(game.ShowsBuilding(31));

    // A swipe to the building before goes to building 30 at once.
    CameraController::prevBuilding = true;
    game.Frame();
    EXPECT_EQ(game.camera->currentBuild, 30);
    EXPECT_EQ(game.LogLines().back(), "movetobuilding:30");
}

TEST(CameraControllerTest, ABuildingWithoutAViewOnlyLogsAndClearsPlayPressed) {
    // None of these can be stored by the game (32, after the last building's end floor, shows
    // building 31), but they can be asked.
    CameraScene game(33);
    ButtonHandler::PlayPressed = true;
    game.Frame();
    EXPECT_EQ(game.LogLines(), std::vector<std::string>{"movetobuilding:33"});
    EXPECT_EQ(game.camera->currentBuild, 33);
    EXPECT_FALSE(ButtonHandler::PlayPressed);
    EXPECT_EQ(game.RunningSequences(), 0u);  // nothing to wait for
    game.RunUntil(2.0);
    EXPECT_TRUE(Near(game.CameraPosition(), CAMERA_START));
    EXPECT_TRUE(Near(game.CameraRotation(), glm::vec3(0.0f)));
    EXPECT_TRUE(Near(game.CranePosition(), CRANE_START));
    EXPECT_TRUE(Near(game.CleanerLocal(), CLEANER_START));

    game.camera->OnMoveToBuilding(5);
    game.RunUntil(game.NextFrameTime() + 1.0);
    for (int building : {0, -1, 32, 999, 1001, 5000}) {
        ButtonHandler::PlayPressed = true;
        game.camera->OnMoveToBuilding(building);
        EXPECT_EQ(game.LogLines().back(), "movetobuilding:" + std::to_string(building));
        EXPECT_EQ(game.camera->currentBuild, building);
        EXPECT_FALSE(ButtonHandler::PlayPressed);
        game.Frames(70);
        EXPECT_TRUE(game.ShowsBuilding(5)) << building;  // left where it was
    }
}

TEST(CameraControllerTest, SwipesBrowseTheBuildingsWithoutTouchingTheStore) {
    CameraScene game(5);
    game.RunUntil(1.0);
    game.device.log.Clear();

    CameraController::nextBuilding = true;
    game.Frame();
    EXPECT_FALSE(CameraController::nextBuilding);
    EXPECT_EQ(game.camera->currentBuild, 6);
    game.RunUntil(game.NextFrameTime() + 1.0);
    EXPECT_TRUE(game.ShowsBuilding(6));

    for (int i = 0; i < 2; ++i) {
        CameraController::prevBuilding = true;
        game.Frame();
        EXPECT_FALSE(CameraController::prevBuilding);
    }
    EXPECT_EQ(game.camera->currentBuild, 4);
    game.RunUntil(game.NextFrameTime() + 1.0);
    EXPECT_TRUE(game.ShowsBuilding(4));
    EXPECT_EQ(game.LogLines(), (std::vector<std::string>{"movetobuilding:6", "movetobuilding:5",
                                                         "movetobuilding:4"}));
    EXPECT_EQ(game.device.preferences.GetInt("currentBuilding"), 5);  // Play still starts here
}

TEST(CameraControllerTest, ARefusedBrowseRequestStaysRaisedUntilTheBoundAllowsIt) {
    struct Case {
        int building;
        bool* refused;  // raised at the bound, and refused
        bool* opposite;
        // The tick checks the next building before the previous one, so at building 1 the
        // opposite request and the pending one are both served in the same tick.
        std::vector<std::string> firstTick;
        std::vector<std::string> secondTick;
    };
    const Case cases[] = {
        {31,
         &CameraController::nextBuilding,
         &CameraController::prevBuilding,
         {"movetobuilding:30"},
         {"movetobuilding:31"}},
        {1,
         &CameraController::prevBuilding,
         &CameraController::nextBuilding,
         {"movetobuilding:2", "movetobuilding:1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("building " + std::to_string(c.building));
        CameraScene game(c.building);
        game.RunUntil(1.0);
        game.device.log.Clear();

        *c.refused = true;
        game.Frames(30);
        EXPECT_TRUE(*c.refused);
        EXPECT_EQ(game.camera->currentBuild, c.building);
        EXPECT_TRUE(game.LogLines().empty());
        EXPECT_TRUE(game.ShowsBuilding(c.building));

        *c.opposite = true;
        game.Frame();
        EXPECT_EQ(game.LogLines(), c.firstTick);
        game.device.log.Clear();
        game.Frame();
        EXPECT_EQ(game.LogLines(), c.secondTick);
        EXPECT_FALSE(CameraController::nextBuilding);
        EXPECT_FALSE(CameraController::prevBuilding);

        game.RunUntil(game.NextFrameTime() + 1.0);
        EXPECT_EQ(game.camera->currentBuild, c.building);
        EXPECT_TRUE(game.ShowsBuilding(c.building));  // the later travel wins
    }
}

TEST(CameraControllerTest, BrowsingFromAnEpicBuildingCountsDownWithoutMovingTheCamera) {
    CameraScene game(1000);
    game.RunUntil(1.0);
    ASSERT_TRUE(game.ShowsBuilding(1000));
    ASSERT_TRUE(game.CranePartsHidden());
    game.device.log.Clear();

    CameraController::nextBuilding = true;  // 1000 is past the last regular building: refused
    game.Frames(10);
    EXPECT_TRUE(CameraController::nextBuilding);
    EXPECT_EQ(game.camera->currentBuild, 1000);

    for (int expected : {999, 998}) {
        CameraController::prevBuilding = true;
        game.Frame();
        EXPECT_FALSE(CameraController::prevBuilding);
        EXPECT_EQ(game.camera->currentBuild, expected);
        game.Frames(70);
        EXPECT_TRUE(game.ShowsBuilding(1000));
        EXPECT_TRUE(game.CranePartsHidden());  // browsing never shows them again
    }
    EXPECT_TRUE(CameraController::nextBuilding);  // still pending
    EXPECT_EQ(game.LogLines(),
              (std::vector<std::string>{"movetobuilding:999", "movetobuilding:998"}));

    // Play leaves the epic building for building 4: the travel there brings the view within
    // bounds, and the request still pending is served on the next tick.
    game.device.log.Clear();
    game.camera->OnMoveToBuilding(4);
    game.Frame();
    EXPECT_EQ(game.LogLines(), (std::vector<std::string>{"movetobuilding:4", "movetobuilding:5"}));
    EXPECT_TRUE(game.CranePartsHidden());  // Next shows them, not the camera
}

TEST(CameraControllerTest, MoveToFloorRaisesMoveCleanerAndFacesTheFloor) {
    struct Case {
        int building;
        int position;
        std::optional<glm::vec3> camera;  // nothing: the camera stays at the building view
    };
    const Case cases[] = {
        {2, 1, glm::vec3(BUILDING_X[1], 0.0f, -15.0f)},
        {1, 3, glm::vec3(BUILDING_X[0], 20.0f, -15.0f)},
        {6, 5, glm::vec3(BUILDING_X[5], 40.0f, -16.0f)},
        {7, 2, glm::vec3(67.4f, 13.0f, -16.0f)},
        {10, 7, glm::vec3(132.0f, 78.0f, -21.0f)},
        {13, 8, glm::vec3(198.8f, 112.0f, -21.0f)},
        {17, 10, glm::vec3(301.3f, 144.0f, -25.0f)},
        {21, 12, glm::vec3(403.1f, 209.0f, -25.0f)},
        {25, 14, glm::vec3(515.5f, 208.0f, -28.0f)},
        {28, 2, glm::vec3(602.1f, 19.0f, -28.0f)},
        {31, 18, glm::vec3(715.4f, 323.0f, -28.0f)},
        {5, 0, std::nullopt},
        {5, 19, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("building " + std::to_string(c.building) + ", floor " +
                     std::to_string(c.position));
        CameraScene game(c.building);
        game.RunUntil(1.0);
        game.device.log.Clear();
        ButtonHandler::PlayPressed = true;
        const glm::vec3 target =
            c.camera.value_or(CameraController::FindBuildingView(c.building)->cameraPosition);

        game.camera->StartSequence(game.camera->MoveToFloor(c.building, c.position));
        EXPECT_TRUE(CameraController::moveCleaner);  // at once, as the travel sets off

        game.RunUntil(2.0 - STEP);
        if (c.camera) {
            EXPECT_FALSE(Near(game.CameraPosition(), target));
        }
        EXPECT_EQ(game.RunningSequences(), 1u);
        game.Frame();  // 1 s after the start
        EXPECT_TRUE(Near(game.CameraPosition(), target));
        EXPECT_TRUE(Near(game.CameraRotation(), glm::vec3(0.0f)));  // level, facing the facade
        EXPECT_EQ(game.RunningSequences(), 0u);
        EXPECT_TRUE(ButtonHandler::PlayPressed);
        EXPECT_TRUE(game.LogLines().empty());
        EXPECT_EQ(game.camera->currentBuild, c.building);
    }
}

TEST(CameraControllerTest, OnMoveToFloorTakesTheFloorFromTheFields) {
    CameraScene game(7);
    game.RunUntil(1.0);
    game.camera->building = 7;
    game.camera->floor = 4;
    game.camera->OnMoveToFloor();
    EXPECT_TRUE(CameraController::moveCleaner);
    game.RunUntil(2.0);
    EXPECT_TRUE(Near(game.CameraPosition(), {67.4f, 39.0f, -16.0f}));
}

TEST(CameraControllerTest, MoveToFloorOfABuildingOutsideTheTableNeedsItsObject) {
    CameraScene game(5);
    game.RunUntil(1.0);

    // No object "building32": the camera only levels out; the cleaner is still sent.
    game.camera->StartSequence(game.camera->MoveToFloor(32, 4));
    EXPECT_TRUE(CameraController::moveCleaner);
    EXPECT_EQ(game.RunningSequences(), 0u);
    game.RunUntil(2.0);
    EXPECT_TRUE(Near(game.CameraPosition(), CameraController::FindBuildingView(5)->cameraPosition));
    EXPECT_TRUE(Near(game.CameraRotation(), glm::vec3(0.0f)));

    // With one, the camera faces its x at street level, whatever the floor.
    game.runtime.GetScene().Create("building32").GetTransform().SetPosition({55.0f, 9.0f, 3.0f});
    game.camera->StartSequence(game.camera->MoveToFloor(32, 4));
    game.RunUntil(3.0);
    EXPECT_TRUE(Near(game.CameraPosition(), {55.0f, 0.0f, -15.0f}));
}

// Stands in for the cleaner controller: serves each raise of moveCleaner on its tick.
class MoveCleanerReader final : public Component {
  public:
    std::vector<std::uint64_t> servedInFrames;
    void Tick() override {
        if (CameraController::moveCleaner) {
            CameraController::moveCleaner = false;
            servedInFrames.push_back(GetRuntime().Clock().Frame());
        }
    }
};

// Stands in for Next going on to the next floor of the same building: from its tick it raises
// moveCleaner and starts Play, which waits one frame and then starts the camera's MoveToFloor
// on the camera controller.
class NextWithinBuilding final : public Component {
  public:
    bool clicked = false;
    void Tick() override {
        if (clicked) {
            clicked = false;
            CameraController::moveCleaner = true;
            StartSequence(Play());
        }
    }
    Sequence Play() {
        co_await NextFrame();
        CameraController& camera = *Object().GetComponent<CameraController>();
        camera.StartSequence(camera.MoveToFloor(2, 3));
    }
};

class MoveCleanerOnNextTest : public ::testing::TestWithParam<TickOrder> {};

TEST_P(MoveCleanerOnNextTest, NextWithinABuildingSendsTheCleanerTwiceOneFrameApart) {
    CameraScene game(2);
    game.runtime.SetTickOrder(GetParam(), 11);
    auto& reader = game.cleaner->AddComponent<MoveCleanerReader>();
    auto& next = game.mainCamera->AddComponent<NextWithinBuilding>();
    game.RunUntil(1.0);

    next.clicked = true;
    game.Frames(4);
    ASSERT_EQ(reader.servedInFrames.size(), 2u);
    // The first raise is served in the frame of the click or the next, as the ticks fall; the
    // camera's raise comes in the frame after Play's wait and is served one frame later.
    EXPECT_GE(reader.servedInFrames[1] - reader.servedInFrames[0], 1u);
    EXPECT_LE(reader.servedInFrames[1] - reader.servedInFrames[0], 2u);
    game.RunUntil(game.NextFrameTime() + 1.0);
    EXPECT_TRUE(Near(game.CameraPosition(), {BUILDING_X[1], 20.0f, -15.0f}));
    EXPECT_EQ(reader.servedInFrames.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(TickOrders, MoveCleanerOnNextTest,
                         ::testing::Values(TickOrder::AsAdded, TickOrder::Reversed,
                                           TickOrder::Shuffled));

}  // namespace
}  // namespace telvanor
