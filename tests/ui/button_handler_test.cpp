#include "ui/button_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "host/recording_platform.h"
#include "levels/floors_file.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "scene/flag_reset.h"
#include "scene/scene_builder.h"
#include "ui/camera_controller.h"

namespace telvanor {
namespace {

constexpr double STEP = 1.0 / 64.0;

// Floors 1 to 12 and the first epic floor, each a small grid of windows with room beside its
// start window, so that the cleaner's arrival never finishes a floor by itself.
const std::map<int, FloorLayout>& TinyFloors() {
    static const std::map<int, FloorLayout> floors = [] {
        const char* text = R"(floor 1
ooo
ooo
ooo

floor 2
ooo
ooo
ooo

floor 3
ooo
ooo
ooo
)";
        std::string all = text;
        for (int floor = 4; floor <= 12; ++floor) {
            all += "\nfloor " + std::to_string(floor) + "\noooo\noooo\noooo\n";
        }
        all += "\nfloor 1001\noooooooo\noooooooo\n";
        FloorsFile file = ParseFloors(all, "tiny.txt");
        EXPECT_TRUE(file.Ok()) << (file.errors.empty() ? "" : file.errors.front());
        return file.floors;
    }();
    return floors;
}

// The menu buttons' local heights on the two screens.
struct ButtonRow {
    const char* name;
    float home;
    float game;
};
constexpr ButtonRow BUTTON_ROWS[] = {
    {"vibratoBtn", -835.0f, -1500.0f}, {"soundBtn", -835.0f, -1500.0f},
    {"playBtn", -625.0f, -1500.0f},    {"backBtn", 1200.0f, 900.0f},
    {"privacyBtn", -950.0f, -1500.0f},
};

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected) {
    if (glm::distance(actual, expected) <= 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// One run of the whole game scene on a store that outlives it, so that a test can stop the
// run and start the next one on what the first one stored. Frames are 1/64 s apart, so every
// wait and tween of the menus ends on a frame.
class ButtonHandlerTest : public ::testing::Test {
  protected:
    using Stored = std::vector<std::pair<const char*, int>>;

    RecordingPlatform device;
    std::unique_ptr<Runtime> runtime;
    GameScene game;
    std::uint64_t frames = 0;

    void TearDown() override {
        runtime.reset();
        ResetSharedFlags();
    }

    // Starts a run: the store holds `stored` (and the first-launch defaults for the rest); the
    // scene starts in the first frame.
    void StartRun(const Stored& stored = {}, const SceneSettings& settings = {}) {
        runtime.reset();
        ResetSharedFlags();
        for (const auto& [key, value] : stored) {
            device.preferences.SetInt(key, value);
        }
        runtime = std::make_unique<Runtime>();
        runtime->SetPlatform(device.platform);
        game = BuildGameScene(runtime->GetScene(), TinyFloors(), settings);
        frames = 0;
        Frame();
    }
    // Starts a run and lets the scene start's travel to the stored building end.
    void StartOnHomeScreen(const Stored& stored = {}) {
        StartRun(stored);
        For(1.0);
    }

    void Frame() { runtime->RunFrame(static_cast<double>(frames++) * STEP); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // The time of the last frame run: what the clock reads between frames.
    double Now() const { return static_cast<double>(frames - 1) * STEP; }
    // Runs the frames up to and including the one `seconds` after the last.
    void For(double seconds) { Frames(static_cast<int>(seconds / STEP + 0.5)); }

    void Click(const std::string& button) {
        game.uiButtons.at(button)->GetComponent<Button>()->Click();
    }
    int Get(const char* key) const { return device.preferences.GetInt(key); }
    GameObject& Ui(const char* name) const { return *game.uiButtons.at(name); }

    // Presses Play and runs until the camera has faced the floor (0.5 s of buttons, one
    // frame, one second of travel).
    void PlayToGameScreen() {
        Click("playBtn");
        For(0.5 + STEP + 1.0);
    }

    // What the finish of a floor leaves for Next (the floor-completion sequence's part): the
    // progress advanced, the dialog up with its animation, Back hidden, input held.
    void FinishFloor(int nextFloor, int building) {
        device.preferences.SetInt("currentFloor", nextFloor);
        device.preferences.SetInt("currentBuilding", building);
        game.buttons->finishDialog->SetActive(true);
        game.buttons->finishDialog->GetTransform().SetLocalScale(glm::vec3(1.0f));
        game.swipe->finishAnimation->SetActive(true);
        game.buttons->backBtn->SetActive(false);
        SwipeController::winDialogActive = true;
        SwipeController::acceptInput = false;
        SwipeController::oneTimer = false;
        CleanerController::oneTimer = false;
    }

    ::testing::AssertionResult ButtonsAt(bool home) const {
        for (const ButtonRow& row : BUTTON_ROWS) {
            const float y = Ui(row.name).GetTransform().LocalPosition().y;
            const float expected = home ? row.home : row.game;
            if (std::abs(y - expected) > 1e-3f) {
                return ::testing::AssertionFailure()
                       << row.name << " at " << y << ", not " << expected;
            }
        }
        return ::testing::AssertionSuccess();
    }
    bool SlidersShown(bool shown) const {
        for (GameObject* slider :
             {game.swipe->sliderObj1, game.swipe->sliderObj2, game.swipe->sliderObj3,
              game.swipe->sliderObj4, game.swipe->sliderObj5}) {
            if (slider->ActiveSelf() != shown) {
                return false;
            }
        }
        return true;
    }
    bool CranePartsShown() const {
        return game.buttons->cranePart1->ActiveSelf() && game.buttons->cranePart2->ActiveSelf();
    }

    glm::vec3 CameraPosition() const { return game.mainCamera->GetTransform().Position(); }
    // Whether the camera stands at the building's home screen view.
    ::testing::AssertionResult ShowsBuilding(int building) const {
        const CameraController::BuildingView* view = CameraController::FindBuildingView(building);
        if (view == nullptr) {
            return ::testing::AssertionFailure() << "building " << building << " has no view";
        }
        return Near(CameraPosition(), view->cameraPosition);
    }
    // Whether the camera faces the floor at `position` of the building.
    ::testing::AssertionResult FacesFloor(int building, int position) const {
        const CameraController::FloorView view = CameraController::FloorViewOf(building);
        const float x = view.cameraX.value_or(runtime->GetScene()
                                                  .Find(catalogue::BuildingObjectName(building))
                                                  ->GetTransform()
                                                  .Position()
                                                  .x);
        return Near(CameraPosition(),
                    {x, view.heightPerFloor * static_cast<float>(position - 1), view.cameraZ});
    }

    // The cleaner's travels to a floor so far: each writes this line as it sets off.
    int Travels() const {
        const auto& lines = device.log.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "start event send"));
    }
    // The development log's lines of the menus and the travels, in order.
    std::vector<std::string> MenuLog() const {
        std::vector<std::string> out;
        for (const std::string& line : device.log.Lines()) {
            if (line.starts_with("current") || line.starts_with("movetobuilding:") ||
                line == "start event send") {
                out.push_back(line);
            }
        }
        return out;
    }
    // The button presses reported to the analytics service, in order.
    std::vector<std::string> Clicks() const {
        std::vector<std::string> out;
        for (const ServiceCall& call : device.services.log.CallsTo(Service::Analytics)) {
            if (call.operation == "design" && call.name.starts_with("click:")) {
                out.push_back(call.name);
            }
        }
        return out;
    }
};

// Sets `flag` after a wait: started on a component, it shows whether that component's
// sequences were stopped.
Sequence SetAfter(double seconds, bool& flag) {
    co_await Wait(seconds);
    flag = true;
}

TEST_F(ButtonHandlerTest, SceneStartKeepsTheScreenAwakeAndShowsTheSwitches) {
    struct Case {
        int stored;
        const char* vibration;  // the sprite the switch shows for "haptic" = stored
        const char* sound;      // the same for "sound"
    };
    const Case cases[] = {
        {1, "vibration_on", "sound_on"},
        {0, "vibration_off", "sound_off"},
        {2, "vibration_off", "sound_off"},  // not 1, so not on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        device.device = RecordingDevice();
        ButtonHandler::PlayPressed = true;
        StartRun({{"haptic", c.stored}, {"sound", c.stored}});
        EXPECT_EQ(device.device.KeepAwakeCalls(), std::vector<bool>{true});
        EXPECT_FALSE(ButtonHandler::PlayPressed);
        EXPECT_EQ(Ui("vibratoBtn").GetComponent<Image>()->sprite, c.vibration);
        EXPECT_EQ(Ui("soundBtn").GetComponent<Image>()->sprite, c.sound);
        EXPECT_EQ(Get("haptic"), c.stored);
        EXPECT_EQ(Get("sound"), c.stored);
    }
}

TEST_F(ButtonHandlerTest, PlaySlidesTheMenuAwayThenStartsTheStoredFloor) {
    enum class Goes { ToFloor, CleanerOnly, Nowhere };
    struct Case {
        int floor;
        int building;
        int playedFloor;  // "currentFloor" once Play has run
        int playedBuilding;
        Goes goes;
        int position;  // ToFloor: the floor's place in playedBuilding
    };
    const Case cases[] = {
        {1, 1, 1, 1, Goes::ToFloor, 1},
        {5, 2, 5, 2, Goes::ToFloor, 2},
        {12, 4, 12, 4, Goes::ToFloor, 2},
        {315, 31, 315, 31, Goes::ToFloor, 17},
        {316, 31, 316, 31, Goes::ToFloor, 18},
        // Above 315 and not an epic floor: floor 316 of building 31.
        {317, 32, 316, 31, Goes::ToFloor, 18},
        {400, 32, 316, 31, Goes::ToFloor, 18},
        // Closed on a finished epic floor's dialog: on where Next would have gone.
        {1002, 1000, 11, 4, Goes::ToFloor, 1},
        {4002, 4000, 68, 13, Goes::ToFloor, 1},
        // Epic floors are not clamped; the camera keeps the building view.
        {1001, 1000, 1001, 1000, Goes::CleanerOnly, 0},
        {4001, 4000, 4001, 4000, Goes::CleanerOnly, 0},
        {0, 1, 0, 1, Goes::Nowhere, 0},
        {-3, 1, -3, 1, Goes::Nowhere, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor));
        device.log.Clear();
        StartOnHomeScreen({{"currentFloor", c.floor}, {"currentBuilding", c.building}});
        const int travelsBefore = Travels();
        device.log.Clear();
        SwipeController::winDialogActive = true;

        Click("playBtn");
        EXPECT_EQ(Get("currentFloor"), c.playedFloor);
        EXPECT_EQ(Get("currentBuilding"), c.playedBuilding);
        For(0.5 - STEP);
        EXPECT_FALSE(ButtonsAt(false));
        EXPECT_TRUE(SwipeController::winDialogActive);

        Frame();  // 0.5 s: the buttons are out of view and Play begins
        EXPECT_TRUE(ButtonsAt(false));
        EXPECT_FALSE(SwipeController::winDialogActive);
        EXPECT_FALSE(ButtonHandler::PlayPressed);
        EXPECT_TRUE(MenuLog().empty());

        Frame();  // one frame later
        EXPECT_TRUE(ButtonHandler::PlayPressed);
        const std::string floor = std::to_string(c.playedFloor);
        const std::vector<std::string> expectedLog = {
            "current:" + floor + "," + std::to_string(c.playedBuilding), "currentFloor:" + floor};
        const std::vector<std::string> log = MenuLog();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2), expectedLog);

        For(1.0);
        EXPECT_TRUE(ButtonHandler::PlayPressed);
        switch (c.goes) {
            case Goes::ToFloor:
                EXPECT_EQ(game.camera->building, c.playedBuilding);
                EXPECT_EQ(game.camera->floor, c.position);
                EXPECT_TRUE(FacesFloor(c.playedBuilding, c.position));
                EXPECT_EQ(Travels(), 1);
                EXPECT_TRUE(CranePartsShown());  // the floor's building is a regular one
                break;
            case Goes::CleanerOnly:
                EXPECT_TRUE(ShowsBuilding(c.building));
                EXPECT_EQ(Travels(), 1);
                break;
            case Goes::Nowhere:
                EXPECT_TRUE(ShowsBuilding(c.building));
                EXPECT_EQ(Travels(), 0);
                break;
        }
        EXPECT_EQ(travelsBefore, 0);  // the home screen sends nobody
    }
}

TEST_F(ButtonHandlerTest, OnlyTheFirstPlayOfTheRunStartsTheCleanersWorkingAnimation) {
    StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
    Click("playBtn");
    EXPECT_TRUE(CleanerController::startCleanerAnim);
    For(2.0);
    EXPECT_FALSE(CleanerController::startCleanerAnim);  // served by the cleaner

    Click("backBtn");
    For(1.0);
    Click("playBtn");
    EXPECT_FALSE(CleanerController::startCleanerAnim);
    For(2.0);
    EXPECT_TRUE(FacesFloor(2, 2));

    // A new run starts the animation again on its first Play.
    StartOnHomeScreen();
    Click("playBtn");
    EXPECT_TRUE(CleanerController::startCleanerAnim);
}

TEST_F(ButtonHandlerTest, NextGoesOnByTheRuleAndClosesTheDialog) {
    enum class Goes { SameBuilding, HomeScreen };
    struct Case {
        int playing;  // the floor being finished, and its building
        int playingBuilding;
        int nextFloor;  // what the finish leaves in the store
        int nextBuilding;
        int floor;  // what Next leaves in the store
        int building;
        Goes goes;
        bool slidersShown;
        std::optional<std::string> barBegins;  // the progress bar's first label; nothing: kept
        int shows = 0;  // HomeScreen: the building on show when it is not the stored one
    };
    const Case cases[] = {
        {5, 2, 6, 2, 6, 2, Goes::SameBuilding, true, "2"},
        {11, 4, 12, 4, 12, 4, Goes::SameBuilding, true, "4"},
        {3, 1, 4, 2, 4, 2, Goes::HomeScreen, true, "2"},
        {6, 2, 7, 3, 7, 3, Goes::HomeScreen, true, "3"},
        // The end of the game: building 31 finished.
        {316, 31, 317, 32, 317, 32, Goes::HomeScreen, true, "31", 31},
        // Into an epic building after building 3, 6, 9 or 12 (its bar is left as it was).
        {10, 3, 11, 4, 1001, 1000, Goes::HomeScreen, false, std::nullopt},
        {24, 6, 25, 7, 2001, 2000, Goes::HomeScreen, false, std::nullopt},
        {67, 12, 68, 13, 4001, 4000, Goes::HomeScreen, false, std::nullopt},
        // Out of it, to the first floor of the next building.
        {1001, 1000, 1002, 1000, 11, 4, Goes::HomeScreen, true, "4"},
        {3001, 3000, 3002, 3000, 44, 10, Goes::HomeScreen, true, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("finishing floor " + std::to_string(c.playing));
        StartOnHomeScreen({{"currentFloor", c.playing}, {"currentBuilding", c.playingBuilding}});
        PlayToGameScreen();
        FinishFloor(c.nextFloor, c.nextBuilding);
        game.floorController->beginText->text = "?";
        bool ownSequenceRan = false;
        bool cameraSequenceRan = false;
        game.buttons->StartSequence(SetAfter(0.2, ownSequenceRan));
        game.camera->StartSequence(SetAfter(0.2, cameraSequenceRan));
        device.log.Clear();
        const int travelsBefore = Travels();

        Click("nextBtn");
        EXPECT_TRUE(game.buttons->backBtn->ActiveSelf());
        EXPECT_TRUE(SlidersShown(c.slidersShown));
        EXPECT_FALSE(SwipeController::winDialogActive);
        EXPECT_TRUE(SwipeController::acceptInput);
        EXPECT_TRUE(SwipeController::oneTimer);
        EXPECT_TRUE(CleanerController::oneTimer);
        EXPECT_FALSE(game.swipe->finishAnimation->ActiveSelf());
        EXPECT_EQ(Get("currentFloor"), c.floor);
        EXPECT_EQ(Get("currentBuilding"), c.building);
        EXPECT_EQ(game.floorController->beginText->text, c.barBegins.value_or("?"));
        if (c.goes == Goes::SameBuilding) {
            EXPECT_TRUE(CameraController::moveCleaner);  // at once...
            EXPECT_TRUE(ButtonHandler::PlayPressed);
        } else {
            EXPECT_FALSE(CameraController::moveCleaner);
            EXPECT_FALSE(ButtonHandler::PlayPressed);
            EXPECT_EQ(game.camera->currentBuild, c.shows != 0 ? c.shows : c.building);
        }

        Frames(6);  // 0.1 s ends in the seventh frame
        EXPECT_TRUE(game.buttons->finishDialog->ActiveSelf());
        Frame();
        EXPECT_FALSE(game.buttons->finishDialog->ActiveSelf());
        EXPECT_TRUE(Near(game.buttons->finishDialog->GetTransform().LocalScale(), glm::vec3(0.0f)));

        Frames(6);  // 0.2 s
        EXPECT_FALSE(ownSequenceRan);
        EXPECT_TRUE(cameraSequenceRan);

        For(1.0);
        const std::string floor = std::to_string(c.floor);
        if (c.goes == Goes::SameBuilding) {
            // ...and again one frame later, by the camera's travel to the floor.
            EXPECT_EQ(MenuLog(),
                      (std::vector<std::string>{
                          "start event send", "current:" + floor + "," + std::to_string(c.building),
                          "currentFloor:" + floor, "start event send"}));
            EXPECT_TRUE(ButtonsAt(false));
            EXPECT_TRUE(ButtonHandler::PlayPressed);
            EXPECT_TRUE(FacesFloor(c.building, catalogue::PositionInBuilding(c.floor)));
        } else {
            const int shown = c.shows != 0 ? c.shows : c.building;
            EXPECT_EQ(MenuLog(),
                      std::vector<std::string>{"movetobuilding:" + std::to_string(shown)});
            EXPECT_EQ(Travels(), travelsBefore);
            EXPECT_TRUE(ButtonsAt(true));
            EXPECT_FALSE(ButtonHandler::PlayPressed);
            if (CameraController::FindBuildingView(shown) != nullptr) {
                EXPECT_TRUE(ShowsBuilding(shown));
            }
            EXPECT_EQ(CranePartsShown(), !catalogue::IsEpicBuilding(c.building));
        }
        EXPECT_EQ(Clicks(), (std::vector<std::string>{"click:screenHome:buttonPlay",
                                                      "click:screenGame:buttonNext"}));
        device.services.log.Clear();
    }
}

// Enter, Space or a controller's A pressed twice quickly: the second Next comes while the dialog
// shrinks away, and must not run the Next rule again on what the first one stored.
TEST_F(ButtonHandlerTest, ASecondNextWhileTheDialogShrinksDoesNothing) {
    struct Case {
        int playing;  // the floor finished, and its building
        int playingBuilding;
        int nextFloor;  // what the finish stores
        int nextBuilding;
        int floor;  // what Next leaves in the store
        int building;
    };
    const Case cases[] = {
        {1001, 1000, 1002, 1000, 11, 4},  // out of the first epic building
        {10, 3, 11, 4, 1001, 1000},       // into it
        {5, 2, 6, 2, 6, 2},               // on to the next floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("finishing floor " + std::to_string(c.playing));
        StartOnHomeScreen({{"currentFloor", c.playing}, {"currentBuilding", c.playingBuilding}});
        PlayToGameScreen();
        FinishFloor(c.nextFloor, c.nextBuilding);
        Click("nextBtn");
        Frames(2);
        Click("nextBtn");
        For(1.0);
        EXPECT_EQ(Get("currentFloor"), c.floor);
        EXPECT_EQ(Get("currentBuilding"), c.building);
        EXPECT_EQ(game.camera->currentBuild, c.building);
        device.services.log.Clear();
    }
}

TEST_F(ButtonHandlerTest, AFloorWithoutADialogRunsNextFromTheTick) {
    StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
    PlayToGameScreen();
    FinishFloor(6, 2);
    game.buttons->finishDialog->SetActive(false);  // a plain floor shows none
    device.services.log.Clear();

    ButtonHandler::pastFloor = true;
    Frame();
    EXPECT_FALSE(ButtonHandler::pastFloor);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"click:screenGame:buttonNext"});
    EXPECT_TRUE(SwipeController::acceptInput);
    For(1.5);
    EXPECT_EQ(Clicks().size(), 1u);  // once
    EXPECT_EQ(Travels(), 3);         // the first floor's, then Next's two
    EXPECT_TRUE(FacesFloor(2, 3));
}

TEST_F(ButtonHandlerTest, BackReturnsToTheHomeScreenOfTheStoredBuildingAndKeepsTheProgress) {
    StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
    PlayToGameScreen();
    CleanerController::oneTimer = false;
    device.log.Clear();

    Click("backBtn");
    EXPECT_TRUE(CleanerController::oneTimer);
    EXPECT_EQ(game.camera->currentBuild, 2);
    EXPECT_FALSE(ButtonHandler::PlayPressed);
    For(0.5);
    EXPECT_TRUE(ButtonsAt(true));
    For(0.5);
    EXPECT_TRUE(ShowsBuilding(2));
    EXPECT_EQ(MenuLog(), std::vector<std::string>{"movetobuilding:2"});
    EXPECT_EQ(Get("currentFloor"), 5);
    EXPECT_EQ(Get("currentBuilding"), 2);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"click:screenHome:buttonPlay",
                                                  "click:screenGame:buttonBack"}));

    // Play again starts the same floor.
    PlayToGameScreen();
    EXPECT_TRUE(FacesFloor(2, 2));
}

// Back slides into view while the menu buttons still slide away after Play, and can be
// pressed then: the home screen it asks for must hold, not give way to the game screen.
TEST_F(ButtonHandlerTest, BackWhileTheMenuSlidesAwayStaysOnTheHomeScreen) {
    for (double pressedAfter : {0.25, 0.5 - STEP, 0.5}) {
        SCOPED_TRACE(pressedAfter);
        StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
        device.log.Clear();
        Click("playBtn");
        For(pressedAfter);
        Click("backBtn");
        For(2.0);
        EXPECT_FALSE(ButtonHandler::PlayPressed);
        EXPECT_TRUE(ButtonsAt(true));
        EXPECT_TRUE(ShowsBuilding(2));
        EXPECT_EQ(Travels(), 0);
        EXPECT_EQ(MenuLog(), std::vector<std::string>{"movetobuilding:2"});
    }
}

// Back right after Next (the dialog still shrinking) still closes the dialog.
TEST_F(ButtonHandlerTest, BackRightAfterNextStillClosesTheDialog) {
    StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
    PlayToGameScreen();
    FinishFloor(6, 2);
    Click("nextBtn");
    Frames(2);
    Click("backBtn");
    For(0.2);
    EXPECT_FALSE(game.buttons->finishDialog->ActiveSelf());
    For(1.0);
    EXPECT_TRUE(ShowsBuilding(2));
    EXPECT_FALSE(ButtonHandler::PlayPressed);
}

TEST_F(ButtonHandlerTest, TheSwitchesTurnZeroAndOneAndLeaveAnyOtherValue) {
    struct Switch {
        const char* key;
        const char* button;
        const char* reported;
        const char* on;
        const char* off;
    };
    const Switch switches[] = {
        {"haptic", "vibratoBtn", "click:screenHome:buttonVibration", "vibration_on",
         "vibration_off"},
        {"sound", "soundBtn", "click:screenHome:buttonSound", "sound_on", "sound_off"},
    };
    struct Case {
        int stored;
        int after;
        bool showsOn;
    };
    const Case cases[] = {{1, 0, false}, {0, 1, true}, {2, 2, false}};
    for (const Switch& s : switches) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.key) + " " + std::to_string(c.stored));
            device.services.log.Clear();
            StartOnHomeScreen({{"haptic", 1}, {"sound", 1}, {s.key, c.stored}});
            device.services.log.Clear();
            Click(s.button);
            EXPECT_EQ(Get(s.key), c.after);
            EXPECT_EQ(Ui(s.button).GetComponent<Image>()->sprite, c.showsOn ? s.on : s.off);
            EXPECT_EQ(Clicks(), std::vector<std::string>{s.reported});
            // The other switch is untouched.
            EXPECT_EQ(Get(std::string(s.key) == "sound" ? "haptic" : "sound"), 1);
        }
    }
}

TEST_F(ButtonHandlerTest, ThePrivacyPageOpensAtTheConfiguredAddressWithoutAReport) {
    struct Case {
        std::string base;  // empty: the built-in default
        std::string opened;
    };
    const Case cases[] = {
        {"", std::string(ButtonHandler::DEFAULT_PRIVACY_POLICY_BASE_ADDRESS) +
                 "/sparvel/privacy_policy/privacy_policy.html"},
        {"https://pages.example.org",
         "https://pages.example.org/sparvel/privacy_policy/privacy_policy.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        device.device = RecordingDevice();
        SceneSettings settings;
        settings.privacyPolicyBaseAddress = c.base;
        StartRun({}, settings);
        device.services.log.Clear();
        Click("privacyBtn");
        EXPECT_EQ(device.device.OpenedUrls(), std::vector<std::string>{c.opened});
        EXPECT_TRUE(Clicks().empty());
    }
}

TEST_F(ButtonHandlerTest, EveryPressIsReportedWithItsScreenAndButton) {
    StartOnHomeScreen({{"currentFloor", 5}, {"currentBuilding", 2}});
    Click("vibratoBtn");
    Click("soundBtn");
    Click("privacyBtn");
    PlayToGameScreen();
    FinishFloor(6, 2);
    Click("nextBtn");
    For(1.5);
    Click("backBtn");
    EXPECT_EQ(Clicks(), (std::vector<std::string>{
                            "click:screenHome:buttonVibration",
                            "click:screenHome:buttonSound",
                            "click:screenHome:buttonPlay",
                            "click:screenGame:buttonNext",
                            "click:screenGame:buttonBack",
                        }));
}

TEST_F(ButtonHandlerTest, ARestartedRunOpensOnTheStoredBuildingAndPlaysTheStoredFloor) {
    // The first run: floor 3 is finished, Next shows building 2, sound is switched off.
    StartOnHomeScreen();
    PlayToGameScreen();
    FinishFloor(4, 2);
    Click("nextBtn");
    For(1.0);
    Click("soundBtn");
    ASSERT_TRUE(ShowsBuilding(2));

    // The second run on the same store.
    StartRun();
    EXPECT_FALSE(ButtonHandler::PlayPressed);
    EXPECT_EQ(Ui("soundBtn").GetComponent<Image>()->sprite, "sound_off");
    For(1.0);
    EXPECT_TRUE(ShowsBuilding(2));
    EXPECT_TRUE(ButtonsAt(true));
    device.log.Clear();
    Click("playBtn");
    EXPECT_TRUE(CleanerController::startCleanerAnim);  // the first Play of this run
    For(0.5 + STEP + 1.0);
    EXPECT_EQ(MenuLog(),
              (std::vector<std::string>{"current:4,2", "currentFloor:4", "start event send"}));
    EXPECT_TRUE(FacesFloor(2, 1));
}

// The progress bar as the player sees it: its two labels, its fill and its marker's x.
struct Bar {
    std::string begin;
    std::string end;
    float fill;
    float head;
};

TEST_F(ButtonHandlerTest, TheFinishedGameShowsTheLastBuildingCompleteAndPlayReplaysItsLastFloor) {
    const auto bar = [this] {
        const FloorController& floors = *game.floorController;
        return Bar{floors.beginText->text, floors.endText->text, floors.sliderFill->fillAmount,
                   floors.Head->Object().GetTransform().LocalPosition().x};
    };
    const auto expectFinishedBar = [&] {
        const Bar shown = bar();
        EXPECT_EQ(shown.begin, "31");
        EXPECT_EQ(shown.end, "");
        EXPECT_EQ(shown.fill, 1.0f);
        EXPECT_EQ(shown.head, 200.0f);
    };
    // A relaunch after the last floor: the home screen of building 31, its bar full.
    StartOnHomeScreen({{"currentFloor", 317}, {"currentBuilding", 32}});
    EXPECT_TRUE(ShowsBuilding(31));
    EXPECT_EQ(game.camera->currentBuild, 31);
    EXPECT_TRUE(Near(game.camera->crane->GetTransform().Position(),
                     CameraController::FindBuildingView(31)->cranePosition));
    expectFinishedBar();

    // Play replays floor 316; the bar stays full and still while it is played again.
    PlayToGameScreen();
    EXPECT_EQ(Get("currentFloor"), 316);
    EXPECT_EQ(Get("currentBuilding"), 31);
    EXPECT_TRUE(FacesFloor(31, 18));
    EXPECT_EQ(game.camera->currentBuild, 31);
    game.floorController->SliderFiller();
    expectFinishedBar();

    // Its finish leads home to building 31 again; browsing goes on to building 30 at once.
    FinishFloor(317, 32);
    Click("nextBtn");
    For(1.0);
    EXPECT_TRUE(ShowsBuilding(31));
    expectFinishedBar();
    CameraController::prevBuilding = true;
    For(1.0 + STEP);  // served in the next frame, then a second of travel
    EXPECT_TRUE(ShowsBuilding(30));
    EXPECT_EQ(Get("currentBuilding"), 32);  // browsing stores nothing
}

TEST_F(ButtonHandlerTest, PlayAfterARelaunchOnAFinishedEpicFloorsDialogLeavesTheEpicBuilding) {
    struct Case {
        int stored;  // "currentFloor" and "currentBuilding" as the app was closed
        int storedBuilding;
        int building;  // where Play goes, as Next would have
        const char* barEnds;
    };
    const Case cases[] = {
        {1002, 1000, 4, "5"},
        {2002, 2000, 7, "8"},
        {3002, 3000, 10, "11"},
        {4002, 4000, 13, "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.stored));
        StartOnHomeScreen({{"currentFloor", c.stored}, {"currentBuilding", c.storedBuilding}});
        ASSERT_EQ(game.floorController->beginText->text, std::to_string(c.storedBuilding));
        ASSERT_FALSE(CranePartsShown());

        Click("playBtn");
        // At once: the bar, the camera's building and the crane are the new building's.
        const glm::vec3 crane = CameraController::FindBuildingView(c.building)->cranePosition;
        EXPECT_EQ(game.floorController->beginText->text, std::to_string(c.building));
        EXPECT_EQ(game.floorController->endText->text, c.barEnds);
        EXPECT_EQ(game.camera->currentBuild, c.building);
        EXPECT_TRUE(Near(game.camera->crane->GetTransform().Position(), crane));
        EXPECT_TRUE(CranePartsShown());

        For(0.5 + STEP + 1.0);
        EXPECT_TRUE(FacesFloor(c.building, 1));
        EXPECT_EQ(game.camera->currentBuild, c.building);
        EXPECT_TRUE(Near(game.camera->crane->GetTransform().Position(), crane));
    }

    // Building 4's first floor starts its bar empty, and cleaning moves it (this scene holds
    // floors 11 and 12 of building 4, twelve windows each).
    StartOnHomeScreen({{"currentFloor", 1002}, {"currentBuilding", 1000}});
    PlayToGameScreen();
    const FloorController& floors = *game.floorController;
    EXPECT_EQ(floors.sliderFill->fillAmount, 0.0f);
    EXPECT_EQ(floors.Head->Object().GetTransform().LocalPosition().x, -200.0f);
    game.floorController->SliderFiller();
    EXPECT_FLOAT_EQ(floors.sliderFill->fillAmount, 1.0f / 24.0f);
    EXPECT_FLOAT_EQ(floors.Head->Object().GetTransform().LocalPosition().x,
                    -200.0f + 400.0f / 24.0f);
}

}  // namespace
}  // namespace telvanor
