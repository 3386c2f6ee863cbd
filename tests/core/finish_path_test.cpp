// The finish of a floor in the real scene: the progress written, the reports, the dialog of
// each kind and its timings, the plain floor that moves on by itself, and a floor found finished
// again while the dialog of the one before is on its way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "host/recording_platform.h"
#include "levels/floors_file.h"
#include "platform/animation.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/start_windows.h"
#include "scene/flag_reset.h"
#include "scene/scene_builder.h"
#include "swipe_world.h"
#include "ui/button_handler.h"

namespace telvanor {
namespace {

constexpr double STEP = 0.025;  // every time of the pop-up is a whole number of frames
constexpr std::int32_t PLAY_SECONDS = 42;
constexpr std::int32_t SINCE_LAST_SECONDS = 300;

// A floor just large enough to hold its start window: every cell up to it a window.
std::string FloorText(int floor) {
    const GridCell start = StartWindow(floor).value();
    // Two windows at least, so that the contact sphere's cleaning of "1,1" on arrival never
    // finishes a floor by itself.
    const int columns = std::max(start.column, 2);
    std::string text = "floor " + std::to_string(floor) + "\n";
    for (int row = 0; row < start.row; ++row) {
        text += std::string(static_cast<std::size_t>(columns), 'o') + "\n";
    }
    return text + "\n";
}

std::map<int, FloorLayout> Floors(const std::vector<int>& numbers) {
    std::string text;
    for (int floor : numbers) {
        text += FloorText(floor);
    }
    FloorsFile file = ParseFloors(text, "test");
    EXPECT_TRUE(file.Ok()) << (file.errors.empty() ? "" : file.errors.front());
    return file.floors;
}

class FinishPathTest : public ::testing::Test {
  protected:
    RecordingPlatform device;
    Runtime runtime;
    GameScene game;
    std::uint64_t frames = 0;
    double finishedAt = 0.0;

    ~FinishPathTest() override { ResetSharedFlags(); }

    Scene& scene() { return runtime.GetScene(); }
    PreferenceStore& store() { return device.preferences; }
    void Frame() { runtime.RunFrame(static_cast<double>(frames++) * STEP); }
    double Now() const { return runtime.Clock().Time(); }
    // Frames up to and including the one at `time`.
    void RunUntil(double time) {
        while (Now() < time - STEP / 2) {
            Frame();
        }
    }
    void RunFor(double seconds) { RunUntil(Now() + seconds); }

    // The game scene holding `floors`, on the game screen of `floor` with the cleaner at its
    // start window, as Play leaves it.
    void Start(int floor, const std::vector<int>& floors, int haptic = 1) {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        device.audio.SetGameClock(runtime.Clock());
        store().SetInt("currentFloor", floor);
        store().SetInt("currentBuilding", catalogue::BuildingOfFloor(floor));
        store().SetInt("haptic", haptic);
        game = BuildGameScene(scene(), Floors(floors));
        Frame();
        RunFor(3.0);  // the camera's flight to the home screen
        game.buttons->OnPlayPressed();
        for (int n = 0; n < 400 && !CleanerController::startTheGame; ++n) {
            Frame();
        }
        ASSERT_TRUE(CleanerController::startTheGame);
        ASSERT_TRUE(ButtonHandler::PlayPressed);
        ASSERT_EQ(store().GetInt("currentLevel"), floor);
    }

    std::vector<GameObject*> Windows(int floor) {
        std::vector<GameObject*> windows;
        for (GameObject* o :
             Scene::ActiveDescendants(*scene().Find("floor" + std::to_string(floor)))) {
            if (o->Tag().find("Window") != std::string::npos) {
                windows.push_back(o);
            }
        }
        return windows;
    }
    void CleanAll(int floor) {
        for (GameObject* window : Windows(floor)) {
            if (window->Tag() == "cleanWindow") {
                continue;  // cleaned by the contact sphere on arrival, maybe shining already
            }
            window->SetTag("cleanWindow");
            window->GetComponent<MeshRenderer>()->SetMaterial(game.cleanLook);
        }
    }
    // Cleans the floor being played and runs the frame whose finish check finds it done,
    // `PLAY_SECONDS` after its start; the reports and sounds before it are forgotten.
    void Finish(int floor) {
        device.clock.Advance(std::chrono::seconds(PLAY_SECONDS));
        device.services.log.Clear();
        device.audio.Clear();
        CleanAll(floor);
        SwipeController::checkWin = true;
        Frame();
        finishedAt = Now();
    }

    std::vector<std::string> Effects() {
        std::vector<std::string> started;
        for (const char* name : {"confetti", "confetti2", "confettiFountaion"}) {
            if (scene().Find(name)->GetComponent<ParticleSystem>()->IsPlaying()) {
                started.emplace_back(name);
            }
        }
        return started;
    }
    std::vector<std::string> Played() {
        std::vector<std::string> played;
        for (const PlayedClip& p : device.audio.Played()) {
            played.push_back(p.source + ":" + p.clip);
        }
        return played;
    }
    float Scale(const GameObject* object) { return object->GetTransform().LocalScale().x; }
    std::string Caption() { return game.swipe->dialogBtnTxt->text; }
};

// One row of the dialog table, finished from its own floor.
struct DialogCase {
    int floor;
    int buildingAfter;
    const char* title;  // "" for a plain floor, which leaves the title alone
    const char* status;
    const char* caption;
    const char* background;
    const char* button;
    const char* sound;
    std::vector<std::string> effects;
    bool popsUp;
};

// ctest names a case by what this prints, so it is the floor, never the case's bytes.
void PrintTo(const DialogCase& dialog, std::ostream* out) {
    *out << "floor " << dialog.floor;
}

const DialogCase DIALOG_CASES[] = {
    {3,
     2,
     "Building 1",
     "Completed!",
     "Next",
     "dialog_normal",
     "button_next",
     "source2:buildingCompleted",
     {"confetti", "confetti2", "confettiFountaion"},
     true},
    {10,
     4,
     "Epic Building",
     "Unlocked!",
     "Go",
     "dialog_epic",
     "button_go",
     "source2:buildingCompleted",
     {"confetti", "confetti2", "confettiFountaion"},
     true},
    {38,
     catalogue::BuildingOfFloor(38),
     "Floors 37-38",
     "Completed!",
     "Next",
     "dialog_normal",
     "button_next",
     "source2:floorCompleted",
     {"confetti", "confetti2"},
     true},
    {48,
     catalogue::BuildingOfFloor(48),
     "Floors 46-48",
     "Completed!",
     "Next",
     "dialog_normal",
     "button_next",
     "source2:floorCompleted",
     {"confetti", "confetti2"},
     true},
    {1001,
     1000,
     "Epic Building",
     "Completed!",
     "Next",
     "dialog_normal",
     "button_next",
     "source2:floorCompleted",
     {"confetti", "confetti2"},
     true},
    {5,
     2,
     "",
     "Completed!",
     "Next",
     "dialog_normal",
     "button_next",
     "source1:emptyfloorCompleted",
     {},
     false},
};

class DialogTableTest : public FinishPathTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTableTest, TheFinishRecordsReportsAndShowsTheDialogOfItsKind) {
    const DialogCase& c = GetParam();
    Start(c.floor, {c.floor});
    // The floor played before this one was finished, so every report goes out.
    const std::int32_t started = store().GetInt(keys::LevelStartTime(c.floor));
    store().SetInt(keys::LevelEndTime(c.floor - 1), started + PLAY_SECONDS - SINCE_LAST_SECONDS);
    Finish(c.floor);

    // All of it in the finish's own frame, before anything shows.
    EXPECT_EQ(store().GetInt("floor" + std::to_string(c.floor)), 1);
    EXPECT_EQ(store().GetInt("currentFloor"), c.floor + 1);
    EXPECT_EQ(store().GetInt("currentBuilding"), c.buildingAfter);
    EXPECT_EQ(store().GetInt(keys::LevelEndTime(c.floor)), started + PLAY_SECONDS);
    const std::string level = std::to_string(c.floor);
    EXPECT_EQ(device.services.log.Calls(),
              (std::vector<ServiceCall>{
                  {Service::Analytics,
                   "design",
                   "timeSinceLastLevel:floor" + level,
                   SINCE_LAST_SECONDS,
                   {}},
                  {Service::Analytics, "design", "gameplayTime:floor" + level, PLAY_SECONDS, {}},
                  {Service::Analytics,
                   "progression",
                   "floor" + level,
                   std::nullopt,
                   {{"status", "Complete"}}},
              }));
    EXPECT_EQ(device.device.Vibrations(), 1);
    EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
    EXPECT_EQ(Effects(), c.effects);
    EXPECT_EQ(game.swipe->winText->text, c.title);
    EXPECT_EQ(game.swipe->dialogTxt->text, c.status);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(game.swipe->dialogBGImg->sprite, c.background);
    EXPECT_EQ(game.swipe->dialogBtnImg->sprite, c.button);
    EXPECT_EQ(game.cleaner->GetComponent<AnimationPlayer>()->CurrentState(), "rig|sevinme");
    EXPECT_FALSE(game.buttons->backBtn->ActiveSelf());
    EXPECT_TRUE(SwipeController::winDialogActive);
    EXPECT_FALSE(SwipeController::acceptInput);
    EXPECT_FALSE(SwipeController::oneTimer);
    EXPECT_FALSE(game.swipe->winDialog->ActiveSelf());

    RunUntil(finishedAt + 0.975);
    EXPECT_FALSE(game.swipe->winDialog->ActiveSelf());
    EXPECT_FALSE(ButtonHandler::pastFloor);
    RunUntil(finishedAt + 1.0);
    if (!c.popsUp) {
        EXPECT_TRUE(ButtonHandler::pastFloor);
        EXPECT_FALSE(SwipeController::winDialogActive);
        Frame();  // the button handler runs Next as if it had been pressed
        EXPECT_FALSE(ButtonHandler::pastFloor);
        EXPECT_TRUE(SwipeController::acceptInput);
        EXPECT_TRUE(SwipeController::oneTimer);
        EXPECT_EQ(device.services.log.Lines().at(3),
                  "analytics design click:screenGame:buttonNext = 1");
        RunFor(2.0);
        EXPECT_FALSE(game.swipe->winDialog->ActiveSelf());
        return;
    }
    // The pop-up: every step's scales, the Next button at full size 1.725 s after the finish.
    EXPECT_TRUE(game.swipe->winDialog->ActiveSelf());
    EXPECT_NEAR(Scale(game.swipe->winDialog), 0.0f, 1e-6);
    EXPECT_FALSE(game.swipe->nextBtn->ActiveSelf());
    EXPECT_FALSE(game.swipe->completedText->ActiveSelf());
    EXPECT_FLOAT_EQ(Scale(game.swipe->completedText), 4.0f);
    for (GameObject* part : {game.swipe->sliderObj1, game.swipe->sliderObj2, game.swipe->sliderObj3,
                             game.swipe->sliderObj4, game.swipe->sliderObj5}) {
        EXPECT_FALSE(part->ActiveSelf()) << part->Name();
    }
    RunUntil(finishedAt + 1.25);
    EXPECT_NEAR(Scale(game.swipe->winDialog), 1.2f, 0.02f);
    RunUntil(finishedAt + 1.375);
    EXPECT_FLOAT_EQ(Scale(game.swipe->winDialog), 1.0f);
    EXPECT_TRUE(game.swipe->completedText->ActiveSelf());
    EXPECT_TRUE(game.swipe->finishAnimation->ActiveSelf());
    EXPECT_FALSE(game.swipe->nextBtn->ActiveSelf());
    RunUntil(finishedAt + 1.525);
    EXPECT_FLOAT_EQ(Scale(game.swipe->completedText), 1.0f);
    EXPECT_TRUE(game.swipe->nextBtn->ActiveSelf());
    RunUntil(finishedAt + 1.7);
    EXPECT_GT(Scale(game.swipe->nextBtn), 1.0f);
    RunUntil(finishedAt + 1.725);
    EXPECT_FLOAT_EQ(Scale(game.swipe->nextBtn), 1.0f);
    RunUntil(finishedAt + 1.825);
    EXPECT_FLOAT_EQ(Scale(game.swipe->sliderHead), 1.0f);

    // It stays up, input off, until Next.
    RunFor(3.0);
    EXPECT_TRUE(game.swipe->winDialog->ActiveSelf());
    EXPECT_TRUE(SwipeController::winDialogActive);
    EXPECT_FALSE(SwipeController::acceptInput);
    EXPECT_FALSE(ButtonHandler::pastFloor);
    EXPECT_EQ(device.services.log.Calls().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Floors, DialogTableTest, ::testing::ValuesIn(DIALOG_CASES),
                         [](const auto& testInfo) {
                             return "Floor" + std::to_string(testInfo.param.floor);
                         });

class HapticTest : public FinishPathTest, public ::testing::WithParamInterface<int> {};

TEST_P(HapticTest, TheFinishVibratesOnlyWithTheSwitchOn) {
    Start(5, {5}, GetParam());
    Finish(5);
    EXPECT_EQ(device.device.Vibrations(), GetParam() == 1 ? 1 : 0);
    EXPECT_EQ(store().GetInt("currentFloor"), 6);
}

INSTANTIATE_TEST_SUITE_P(Switch, HapticTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& run) {
                             return run.param == 0   ? std::string("Off")
                                    : run.param == 1 ? std::string("On")
                                                     : "Stored" + std::to_string(run.param);
                         });

TEST_F(FinishPathTest, ALevelWithoutAFinishedLevelBeforeItSendsNoTimeSinceTheLastOne) {
    Start(3, {3});
    ASSERT_FALSE(store().HasKey(keys::LevelEndTime(2)));
    Finish(3);
    EXPECT_EQ(device.services.log.Lines(),
              (std::vector<std::string>{"analytics design gameplayTime:floor3 = 42",
                                        "analytics progression floor3 {status=Complete}"}));
}

// The next floor is already all clean: the check that finds it shines its windows and takes
// input away, but its dialog waits for Next.
TEST_F(FinishPathTest, AFloorFoundFinishedWhileTheDialogIsOnItsWayWaitsForNext) {
    Start(3, {3, 4});
    CleanAll(4);
    Finish(3);
    ASSERT_EQ(store().GetInt("currentFloor"), 4);
    RunFor(2.0);
    SwipeController::acceptInput = true;
    SwipeController::checkWin = true;
    Frame();
    EXPECT_FALSE(SwipeController::acceptInput);
    for (GameObject* window : Windows(4)) {
        MeshRenderer& pane = *window->GetComponent<MeshRenderer>();
        ASSERT_TRUE(pane.HasOwnMaterial()) << window->Name();
        EXPECT_FLOAT_EQ(pane.OwnMaterial().GetFloat("_ShineWidth"), 0.08f);
    }
    EXPECT_FALSE(game.cleanLook->HasFloat("_ShineWidth"));
    RunFor(2.0);
    EXPECT_EQ(store().GetInt("floor4"), 0);
    EXPECT_EQ(store().GetInt("currentFloor"), 4);
    EXPECT_EQ(device.services.log.CallsTo(Service::Analytics).size(), 2u);  // floor 3's only
    EXPECT_EQ(Played().size(), 1u);

    game.buttons->OnNextClicked();  // floor 4 opens building 2: the home screen
    EXPECT_TRUE(SwipeController::oneTimer);
    SwipeController::checkWin = true;
    Frame();
    EXPECT_EQ(store().GetInt("floor4"), 1);
    EXPECT_EQ(store().GetInt("currentFloor"), 5);
    EXPECT_TRUE(SwipeController::winDialogActive);
}

// The shine runs on every clean window of the finished floor, each on its own material.
TEST_F(FinishPathTest, EveryCleanWindowOfTheFinishedFloorShinesOnItsOwnMaterial) {
    Start(5, {5});
    Finish(5);
    RunFor(1.5);
    const std::vector<GameObject*> windows = Windows(5);
    ASSERT_EQ(windows.size(), 9u);
    for (GameObject* window : windows) {
        const Material& own = window->GetComponent<MeshRenderer>()->OwnMaterial();
        EXPECT_GT(own.GetFloat("_ShineLocation"), 1.0f) << window->Name();
        EXPECT_LT(own.GetFloat("_ShineLocation"), 1.1f) << window->Name();
    }
    EXPECT_FALSE(game.cleanLook->HasFloat("_ShineLocation"));
}

// An unlock's "Go" belongs to the unlock: the epic floor's own dialog after it leads out of
// the epic building and says what the scene's button says.
TEST_F(FinishPathTest, TheDialogAfterAnUnlockShowsTheScenesCaptionAgain) {
    Start(10, {10, 1001});
    Finish(10);
    RunFor(2.0);
    ASSERT_EQ(Caption(), "Go");
    game.buttons->OnNextClicked();  // into the epic building, on its home screen
    RunFor(3.0);
    ASSERT_EQ(store().GetInt("currentFloor"), 1001);
    CleanerController::startTheGame = false;
    game.buttons->OnPlayPressed();
    for (int n = 0; n < 400 && !CleanerController::startTheGame; ++n) {
        Frame();
    }
    ASSERT_TRUE(CleanerController::startTheGame);
    Finish(1001);
    EXPECT_EQ(game.swipe->dialogTxt->text, "Completed!");
    EXPECT_EQ(game.swipe->dialogBGImg->sprite, "dialog_normal");
    EXPECT_EQ(Caption(), "Next");
}

// A swipe read during the finishing move is still played once the floor is finished, and its
// sweep passes over windows that are shining: they keep the material the shine writes to.
TEST(FinishSweep, ASwipeQueuedDuringTheFinishingMoveSweepsOverShiningWindows) {
    testing::SwipeWorld world(5, {"ooo"}, {1, 1});
    world.SwipeRight();
    world.SwipeLeft();  // during the move: kept for later
    ASSERT_TRUE(world.swipe->secondSwipeLeft);
    world.FinishMove();
    world.Frames(50);  // the shine's 34 steps, and less than the plain floor's second
    // Back at column 1 ("currentFloor" already names the next floor, so ask the world).
    EXPECT_FLOAT_EQ(world.cleaner->GetTransform().Position().x,
                    testing::SwipeWorld::WindowPosition({1, 1}).x);
    EXPECT_EQ(world.device.preferences.GetInt("floor5"), 1);
    for (int column = 1; column <= 3; ++column) {
        const MeshRenderer& pane = *world.Window(1, column)->GetComponent<MeshRenderer>();
        ASSERT_TRUE(pane.HasOwnMaterial()) << column;
        EXPECT_GT(pane.CurrentMaterial()->GetFloat("_ShineLocation"), 1.0f) << column;
    }
    EXPECT_FALSE(world.cleanLook->HasFloat("_ShineLocation"));
    ResetSharedFlags();
}

}  // namespace
}  // namespace telvanor
