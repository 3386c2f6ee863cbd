/*
 * Runs the cleaner's controller frame by frame in a small scene and checks the travel between
 * floors, the figure's jumps, the idle clock and the swipe tutorial. A test raises the same static
 * flags and preferences that the buttons and the camera use, runs frames, and reads back what the
 * recording platform, the colliders and the animation player noted. Those flags are shared by the
 * whole process, so the scene resets them before and after each test. CleanerController::startTime
 * links the parts: a travel or a swipe stamps it, and the finish check and the tutorial count
 * their idle time from it.
 */
#include "cleaner/cleaner_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cleaner_scene.h"
#include "core/swipe_controller.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {
namespace {

using testing::CleanerScene;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << ", axis " << i;
    }
}

// One service's calls as text. Comparing the whole list checks the number of calls as well as
// their content, so a stray extra call fails too.
std::vector<std::string> CallsOf(const ServiceCallLog& log, Service service) {
    std::vector<std::string> lines;
    for (const ServiceCall& call : log.CallsTo(service)) {
        lines.push_back(ToString(call));
    }
    return lines;
}

// ---- The travel --------------------------------------------------------------------------

struct TravelRun {
    // Seconds per frame.
    double step;
    TickOrder order;
    const char* name;
};
void PrintTo(const TravelRun& run, std::ostream* out) {
    *out << run.name;
}

// Each travel test runs once per TravelRun, so what it expects must hold whatever the frame length
// and whatever order the components tick in.
class CleanerTravelTest : public CleanerScene, public ::testing::WithParamInterface<TravelRun> {
  protected:
    // Window "1,3" of this floor is at (10, 20, 0) + (0.5, 0.25, 0) + (6, 1.5, 0) = (16.5, 21.75,
    // 0), so the travel ends in front of it at (16.5, 20.5, -1).
    static constexpr glm::vec3 FLOOR2{10.0f, 20.0f, 0.0f};

    CleanerTravelTest() {
        step = GetParam().step;
        runtime.SetTickOrder(GetParam().order, 11);
        // Floor 2 starts at the window "1,3".
        AddFloor(2, FLOOR2, {{1, 1}, {1, 2}, {1, 3}, {2, 3}});
        Frames(3);                               // the scene has started
        store.values.SetInt("currentLevel", 7);  // a stale level number from before
        // Both logs are emptied after the start-up frames because the tests compare them whole.
        // The social client's initialise call at scene start would otherwise head the list.
        store.writes.clear();
        device.services.log.Clear();
    }
};

TEST_P(CleanerTravelTest, WritesLevelAndStampReportsTheStartThenSlidesToTheStartWindow) {
    // Travel runs exactly one frame, the one that sees the flag, so the checks up to the slide
    // describe that single frame.
    Travel(2);
    const double started = Now();
    const std::int32_t stamp = TimeStampNow(device.clock);

    // Everything before the slide happens in the frame that sees moveCleaner.
    EXPECT_FALSE(CameraController::moveCleaner);
    // The floor number is written over the stale level 7 before the stamp, whose key is the floor
    // number followed by "startTime". The test's own preference changes go to store.values and so
    // stay out of this list.
    const std::vector<std::pair<std::string, std::int32_t>> writes = {{"currentLevel", 2},
                                                                      {"2startTime", stamp}};
    EXPECT_EQ(store.writes, writes);
    EXPECT_FLOAT_EQ(CleanerController::startTime, static_cast<float>(started));
    EXPECT_EQ(device.log.Lines(), std::vector<std::string>{"start event send"});
    // The three start calls, in this order, across the three services.
    EXPECT_EQ(ServiceLines(), (std::vector<std::string>{
                                  "analytics progression floor2 {status=Start}",
                                  "social appEvent fb_mobile_level_achieved = 0 {fb_level=floor2}",
                                  "attribution richEvent af_level_achieved {levelCompleted=2}",
                              }));
    EXPECT_EQ(Played(), std::vector<std::string>{"source2:betweenFloors"});
    EXPECT_FALSE(CleanerController::oneTimer);

    // Travelling: box volumes of the figure and its active parts off, the ball and the
    // switched-off part's box left alone.
    EXPECT_FALSE(figureBox->Enabled());
    EXPECT_FALSE(bodyBox->Enabled());
    EXPECT_FALSE(armBox->Enabled());
    EXPECT_TRUE(bodyBall->Enabled());
    EXPECT_TRUE(offBox->Enabled());
    EXPECT_EQ(animation->CurrentState(), "rig|kayma");
    EXPECT_FALSE(CleanerController::startTheGame);

    // Gives -1 if the travel has not arrived after 200 frames, which is over three seconds at
    // either step; the assertion then ends the test before the timing is read.
    const int arrivalFrames = FramesUntilArrival();
    ASSERT_GT(arrivalFrames, 0);
    const double took = Now() - started;
    // At 1/64 s the arrival is frame 77 (1.203 s), as 76 frames make only 1.1875 s. At 1/60 s it
    // is frame 72, which falls on 1.2 s itself, so the epsilon absorbs rounding in the summed
    // time.
    EXPECT_GE(took, 1.2 - TIME_EPSILON);
    EXPECT_LT(took - step, 1.2 - TIME_EPSILON);  // the first frame at which 1.2 s had passed

    ExpectNear(cleaner->GetTransform().Position(), InFront(WindowPosition(FLOOR2, 1, 3)),
               "arrival");
    EXPECT_TRUE(figureBox->Enabled());
    EXPECT_TRUE(bodyBox->Enabled());
    EXPECT_TRUE(armBox->Enabled());
    EXPECT_EQ(animation->History(), (std::vector<std::string>{"rig|kayma", "rig|silme"}));

    // startTheGame is never lowered again, also back on the home screen.
    ButtonHandler::PlayPressed = false;
    // Frames on the home screen, where a repeated start or a lowered flag would show.
    Frames(10);
    EXPECT_TRUE(CleanerController::startTheGame);
    EXPECT_EQ(device.log.Lines().size(), 1u);  // one travel, one start
}

// Next raises moveCleaner twice, one frame apart: two travels run side by side, each
// stamping and reporting, the between-floors sound playing once.
TEST_P(CleanerTravelTest, ASecondRaiseOneFrameLaterRunsASecondTravelWithoutTheSound) {
    Travel(2);
    const std::int32_t firstStamp = TimeStampNow(device.clock);
    // Moves the device clock on, so the second stamp is read at a later time. The slide does not
    // follow this clock: the second travel still ends just one frame after the first.
    device.clock.Advance(std::chrono::seconds(1));
    CameraController::moveCleaner = true;
    Frame();
    const std::int32_t secondStamp = TimeStampNow(device.clock);

    const std::vector<std::pair<std::string, std::int32_t>> writes = {{"currentLevel", 2},
                                                                      {"2startTime", firstStamp},
                                                                      {"currentLevel", 2},
                                                                      {"2startTime", secondStamp}};
    // Both stamps go to the same key, so the second travel's stamp is the one that remains stored.
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(device.log.Lines(),
              (std::vector<std::string>{"start event send", "start event send"}));
    // Both travels report the start.
    EXPECT_EQ(CallsOf(device.services.log, Service::Analytics).size(), 2u);
    EXPECT_EQ(CallsOf(device.services.log, Service::Social).size(), 2u);
    EXPECT_EQ(CallsOf(device.services.log, Service::Attribution).size(), 2u);
    // The first travel lowered oneTimer and nothing raised it again, so the second travel is
    // silent.
    EXPECT_EQ(Played(), std::vector<std::string>{"source2:betweenFloors"});

    ASSERT_GT(FramesUntilArrival(), 0);  // the first travel ends...
    EXPECT_TRUE(figureBox->Enabled());
    EXPECT_EQ(animation->History(),
              (std::vector<std::string>{"rig|kayma", "rig|kayma", "rig|silme"}));
    // startTheGame is already up from the first travel and cannot mark the second arrival, so the
    // frame is counted by hand.
    Frame();  // ...and the second one frame later, at the same place
    EXPECT_EQ(animation->History(),
              (std::vector<std::string>{"rig|kayma", "rig|kayma", "rig|silme", "rig|silme"}));
    EXPECT_TRUE(figureBox->Enabled());
    EXPECT_TRUE(bodyBox->Enabled());
    EXPECT_TRUE(armBox->Enabled());
    ExpectNear(cleaner->GetTransform().Position(), InFront(WindowPosition(FLOOR2, 1, 3)),
               "arrival");
    // Long enough for a late sound to show up.
    Frames(100);
    EXPECT_EQ(Played().size(), 1u);
}

// Stopped on its way, the travel still gives the figure its volumes back, and only those it
// switched off; the game is not started.
TEST_P(CleanerTravelTest, ATravelStoppedOnItsWayGivesTheVolumesBack) {
    Travel(2);
    Frames(5);
    ASSERT_FALSE(figureBox->Enabled());
    // This box was on when the travel began, but its part was switched off, so the travel left it
    // alone. Turning it off now would expose a travel that simply enables every box at the end.
    offBox->SetEnabled(false);  // switched off by someone else meanwhile
    // No frame runs after this call, so the volumes must come back within the stop itself and not
    // on a later tick.
    controller->StopAllSequences();
    EXPECT_TRUE(figureBox->Enabled());
    EXPECT_TRUE(bodyBox->Enabled());
    EXPECT_TRUE(armBox->Enabled());
    EXPECT_TRUE(bodyBall->Enabled());
    EXPECT_FALSE(offBox->Enabled());
    EXPECT_FALSE(CleanerController::startTheGame);
}

// 1/64 s is exact in binary and does not divide 1.2 s evenly, while 1/60 s is inexact and does, so
// the two steps meet the time limits differently. The reversed and shuffled orders catch results
// that depend on which component ticks first.
INSTANTIATE_TEST_SUITE_P(
    StepsAndTickOrders, CleanerTravelTest,
    ::testing::Values(TravelRun{1.0 / 64.0, TickOrder::AsAdded, "Step64"},
                      TravelRun{1.0 / 60.0, TickOrder::AsAdded, "Fps60"},
                      TravelRun{1.0 / 64.0, TickOrder::Reversed, "Step64Reversed"},
                      TravelRun{1.0 / 60.0, TickOrder::Shuffled, "Fps60Shuffled"}),
    [](const ::testing::TestParamInfo<TravelRun>& run) { return run.param.name; });

// Arrive rounds the frame count down and adds two: at 1/64 s that is 76 + 2 = 78 frames, one more
// than the 77 the slide needs.
class CleanerControllerTest : public CleanerScene {
  protected:
    // Runs frames until the travel under way has certainly ended.
    void Arrive() { Frames(static_cast<int>(1.2 / step) + 2); }
};

// The cases share one scene and their floors stay in it, so each case uses a floor number of its
// own.
TEST_F(CleanerControllerTest, TheTargetIsInFrontOfTheStartWindowOrElseTheWorldOrigin) {
    struct Case {
        const char* what;
        int floor;
        std::function<glm::vec3()> build;  // adds the floor, returns the expected target
    };
    auto origin = [] { return glm::vec3(0.0f); };
    const Case cases[] = {
        {"floor 3001 starts at 28,17", 3001,
         [this] {
             AddFloor(3001, {40.0f, 90.0f, 1.0f}, {{1, 1}, {28, 17}, {28, 16}});
             return InFront(WindowPosition({40.0f, 90.0f, 1.0f}, 28, 17));
         }},
        {"a cleaned window is found too", 11,
         [this] {
             // The start window is retagged before the travel, which shows that the search accepts
             // "cleanWindow" as well as "dirtyWindow".
             GameObject& floor = AddFloor(11, {0.0f, 60.0f, 0.0f}, {{2, 1}, {1, 1}});
             for (GameObject* o : Scene::ActiveDescendants(floor)) {
                 if (o->Name() == "2,1") {
                     o->SetTag("cleanWindow");
                 }
             }
             return InFront(WindowPosition({0.0f, 60.0f, 0.0f}, 2, 1));
         }},
        {"of two windows with the name the last one walked wins", 1,
         [this] {
             GameObject& floor = AddFloor(1, {-5.0f, 2.0f, 0.0f}, {{1, 1}, {1, 2}});
             // Hangs directly under the floor, so it stands at (-5, 2, 0) + (7, 0, 3) = (2, 2, 3).
             // It is created after the frame and is therefore walked after the frame's own "1,1".
             GameObject& late = scene.Create("1,1", &floor);
             late.SetTag("Window");
             late.GetTransform().SetLocalPosition({7.0f, 0.0f, 3.0f});
             return InFront(glm::vec3(2.0f, 2.0f, 3.0f));
         }},
        {"an untagged namesake and a switched-off window are not the window", 2,
         [this] {
             GameObject& floor = AddFloor(2, {0.0f, 10.0f, 0.0f}, {{1, 1}});
             scene.Create("1,3", &floor);  // tag "Untagged"
             GameObject& off = scene.Create("1,3", &floor);
             // Name and tag both fit, so being switched off is the one thing that rules this
             // window out.
             off.SetTag("dirtyWindow");
             off.SetActive(false);
             return glm::vec3(0.0f);
         }},
        {"the start window missing from the floor", 5,
         [this] {
             AddFloor(5, {0.0f, 30.0f, 0.0f}, {{1, 1}, {3, 2}});
             return glm::vec3(0.0f);
         }},
        {"floor 317 has no floor object", 317, origin},
        {"floor 0 has no start window", 0,
         [this] {
             // Both of these cells are start windows of other floors here, so falling back on
             // either would miss the origin.
             AddFloor(0, {4.0f, 4.0f, 0.0f}, {{1, 1}, {1, 3}});
             return glm::vec3(0.0f);
         }},
    };
    Frame();
    for (const Case& c : cases) {
        // Away from the origin and from every expected target, so a figure that never moved cannot
        // pass.
        cleaner->GetTransform().SetPosition({-9.0f, -9.0f, -9.0f});
        // The floor has to exist before Travel, since the target is looked up once the flag is
        // seen.
        const glm::vec3 expected = c.build();
        const std::size_t sends = device.log.Lines().size();
        Travel(c.floor);
        Arrive();
        ExpectNear(cleaner->GetTransform().Position(), expected, c.what);
        // A travel to the origin is a whole travel all the same.
        EXPECT_EQ(device.log.Lines().size(), sends + 1) << c.what;
        EXPECT_TRUE(CleanerController::startTheGame) << c.what;
        EXPECT_TRUE(figureBox->Enabled()) << c.what;
        EXPECT_EQ(animation->CurrentState(), "rig|silme") << c.what;
        EXPECT_EQ(store.values.GetInt("currentLevel"), c.floor) << c.what;
    }
}

TEST_F(CleanerControllerTest, TheBetweenFloorsSoundPlaysOnceAfterEachNextOrBack) {
    AddFloor(1, {0.0f, 0.0f, 0.0f}, {{1, 1}});
    Travel(1);  // the run's first travel
    Arrive();
    // The first travel lowered oneTimer, so this one adds no sound and the count stays at one.
    Travel(1);  // a further travel without Next or Back
    Arrive();
    EXPECT_EQ(Played().size(), 1u);
    CleanerController::oneTimer = true;  // as Next and Back raise it
    Travel(1);
    // Checked before Arrive: the sound belongs to the start of the travel, not its end.
    EXPECT_EQ(Played().size(), 2u);
    Arrive();
    store.values.SetInt("sound", 0);  // with sound off the chance is used up silently
    CleanerController::oneTimer = true;
    Travel(1);
    EXPECT_FALSE(CleanerController::oneTimer);
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(CleanerControllerTest, ThePlayButtonsRequestPlaysTheWorkingStateOnce) {
    // The controller lowers the request in the frame that serves it; left up, it would play the
    // state again on each later frame.
    CleanerController::startCleanerAnim = true;
    Frame();
    EXPECT_FALSE(CleanerController::startCleanerAnim);
    EXPECT_EQ(animation->History(), std::vector<std::string>{"rig|silme"});
    Frames(3);
    EXPECT_EQ(animation->History().size(), 1u);
}

TEST_F(CleanerControllerTest, TheSocialClientIsInitialisedOnceAtSceneStart) {
    Frames(5);
    EXPECT_EQ(CallsOf(device.services.log, Service::Social),
              std::vector<std::string>{"social initialize"});
}

TEST_F(CleanerControllerTest, JumpToBuildingPutsTheFigureAtOnceAtBuildings1To10Only) {
    struct Jump {
        int building;
        glm::vec3 position;
    };
    const Jump jumps[] = {
        {1, {-4.7f, 27.05f, 2.15f}},    {2, {10.11f, 36.55f, 2.15f}},
        {3, {25.47f, 46.7f, 2.15f}},    {4, {44.7f, 73.69f, 2.15f}},
        {5, {67.77f, 86.99f, 2.15f}},   {6, {88.9f, 125.3f, 2.15f}},
        {7, {111.54f, 144.12f, 2.15f}}, {8, {135.75f, 156.51f, 2.15f}},
        {9, {164.24f, 172.6f, 2.15f}},  {10, {195.04f, 188.13f, 2.15f}},
    };
    for (const Jump& jump : jumps) {
        // No frame runs between the jump and the check, so the position must be set within the
        // call. It is set rather than slid to, hence the exact comparison.
        controller->JumpToBuilding(jump.building);
        EXPECT_EQ(cleaner->GetTransform().Position(), jump.position) << jump.building;
    }
    // Includes 0 and 11, the nearest numbers outside the range; for these the figure must stay
    // where it is.
    for (int elsewhere : {0, 11, -1, 1000, 31}) {
        cleaner->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
        controller->JumpToBuilding(elsewhere);
        EXPECT_EQ(cleaner->GetTransform().Position(), glm::vec3(1.0f, 2.0f, 3.0f)) << elsewhere;
    }
}

// ---- Idle time ---------------------------------------------------------------------------

class CleanerIdleTest : public CleanerScene, public ::testing::WithParamInterface<double> {
  protected:
    CleanerIdleTest() { step = GetParam(); }

    struct Seen {
        // Seconds since startTime, taken after the frame has run.
        double idle;
        bool checkWin;
        bool overlay;
    };
    // Runs frames for `seconds`. Before each, lowers checkWin (as the swipe controller's
    // tick would) and shows the overlay, so each frame shows what it asks for by itself.
    std::vector<Seen> Watch(double seconds) {
        std::vector<Seen> seen;
        const int n = static_cast<int>(seconds / step);
        for (int i = 0; i < n; ++i) {
            SwipeController::checkWin = false;
            tutoParent->SetActive(true);
            Frame();
            seen.push_back({Now() - CleanerController::startTime, SwipeController::checkWin,
                            tutoParent->ActiveSelf()});
        }
        return seen;
    }
};

TEST_P(CleanerIdleTest, FinishCheckOnEveryFrameAfterHalfASecondTutorialAfterThree) {
    AddFloor(2, {0.0f, 0.0f, 0.0f}, {{1, 3}});
    ButtonHandler::PlayPressed = true;
    Frames(10);
    // The slide takes 1.2 s, so the finish checks expected from half a second on already begin
    // while the figure is travelling.
    Travel(2);  // restarts the idle clock
    int raised = 0;
    for (const Seen& s : Watch(4.0)) {
        // Compared for equality, so the check must also stay down until the limit is passed. At
        // 1/64 s frame 32 falls on 0.5 s and must not raise it; frame 33 must.
        EXPECT_EQ(s.checkWin, s.idle > 0.5 + TIME_EPSILON) << "idle " << s.idle;
        raised += s.checkWin ? 1 : 0;
        if (s.idle <= 3.0 + TIME_EPSILON) {
            // Watch showed the overlay just before the frame, so a hidden overlay means the
            // controller hid it in that frame. Past three seconds it has to leave it shown.
            EXPECT_FALSE(s.overlay) << "idle " << s.idle;
        } else {
            EXPECT_TRUE(s.overlay) << "idle " << s.idle;
        }
    }
    // Proves that the watch got past the limit; without it the loop could pass with no check ever
    // raised.
    EXPECT_GT(raised, 0);
    EXPECT_FALSE(CleanerController::swipeTutorial);  // the tutorial is running
}

TEST_P(CleanerIdleTest, NothingOnTheHomeScreenOrWhileTheWinDialogIsUp) {
    struct Case {
        bool playPressed;
        bool winDialogActive;
    };
    // The remaining combination, playing with no win dialog, is the one in which the idle clock
    // acts.
    for (Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        ButtonHandler::PlayPressed = c.playPressed;
        SwipeController::winDialogActive = c.winDialogActive;
        for (const Seen& s : Watch(4.0)) {
            EXPECT_FALSE(s.checkWin) << c.playPressed << c.winDialogActive;
            EXPECT_FALSE(s.overlay) << c.playPressed << c.winDialogActive;
        }
        // A round lowers swipeTutorial when it starts, so a raised flag means none began.
        EXPECT_TRUE(CleanerController::swipeTutorial);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, CleanerIdleTest, ::testing::Values(1.0 / 64.0, 1.0 / 60.0),
                         [](const ::testing::TestParamInfo<double>& run) {
                             // The names are spelled out because gtest allows only letters, digits
                             // and underscores in them.
                             return run.param == 1.0 / 64.0 ? "Step64" : "Fps60";
                         });

class CleanerTutorialTest : public CleanerScene {
  protected:
    // The tutorial does not run on the home screen.
    CleanerTutorialTest() { ButtonHandler::PlayPressed = true; }

    // Runs frames until `done` holds; false if it never does within `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
        // The condition is tested after each frame, so at least one frame runs even if it holds
        // already, and the clock stands at the first frame that met it.
        for (int i = 0; i < static_cast<int>(seconds / step); ++i) {
            Frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    glm::vec3 Hand() const { return tutoHand->GetTransform().LocalPosition(); }
    float HandTilt() const { return tutoHand->GetTransform().LocalEulerAngles().z; }
};

TEST_F(CleanerTutorialTest, TheHandStrokesDownThenTiltedRightAndStartsAgainWhileIdle) {
    // swipeTutorial is up between rounds and down during one, so its fall marks the start of a
    // round and its rise the end.
    ASSERT_TRUE(RunUntil([] { return !CleanerController::swipeTutorial; }));
    const double started = Now();
    EXPECT_GT(started, 3.0);
    EXPECT_TRUE(tutoParent->ActiveSelf());
    EXPECT_TRUE(tutoHand->ActiveSelf());
    EXPECT_EQ(Hand(), glm::vec3(0.0f, -700.0f, 0.0f));
    EXPECT_EQ(HandTilt(), 0.0f);

    // The downward stroke: y only, towards -800, for one second.
    ASSERT_TRUE(RunUntil([&] { return Now() - started >= 1.0 - TIME_EPSILON; }));
    // The second stroke starts where it should, not where the first one's tween lands.
    EXPECT_EQ(Hand(), glm::vec3(-125.0f, -750.0f, 0.0f));
    // The tilt changes in the same frame as the position, so the hand is never seen upright at the
    // second stroke's start.
    EXPECT_EQ(HandTilt(), 45.0f);
    Frames(10);
    // This stroke moves x only, from -125 to 125 within a second.
    EXPECT_GT(Hand().x, -125.0f);
    EXPECT_EQ(Hand().y, -750.0f);

    ASSERT_TRUE(RunUntil([] { return CleanerController::swipeTutorial; }));
    // Two strokes of a second each; the end may be noticed up to one frame late.
    EXPECT_NEAR(Now() - started, 2.0, step + TIME_EPSILON);
    EXPECT_FALSE(tutoHand->ActiveSelf());
    EXPECT_EQ(Hand().x, 125.0f);
    Frame();  // still idle: the next round starts at once
    EXPECT_FALSE(CleanerController::swipeTutorial);
    EXPECT_TRUE(tutoHand->ActiveSelf());
    EXPECT_EQ(Hand(), glm::vec3(0.0f, -700.0f, 0.0f));
}

TEST_F(CleanerTutorialTest, ASwipeHidesTheOverlayAtOnceAndTheHandReturnsThreeSecondsLater) {
    ASSERT_TRUE(RunUntil([] { return !CleanerController::swipeTutorial; }));
    // Still well inside the two-second round, so the swipe interrupts a stroke.
    Frames(32);
    // Restarting the idle clock is all a swipe does here; the controller hides the overlay because
    // the idle time is back below three seconds.
    CleanerController::startTime = static_cast<float>(Now());  // as a swipe stamps it
    const double swiped = Now();
    Frame();
    EXPECT_FALSE(tutoParent->ActiveSelf());
    // The running round ends with the overlay hidden; the next waits for three idle seconds.
    ASSERT_TRUE(RunUntil([] { return CleanerController::swipeTutorial; }));
    EXPECT_FALSE(tutoParent->ActiveSelf());
    // The interrupted round ends less than two seconds after the swipe, so a further wait remains
    // before the overlay returns.
    ASSERT_TRUE(RunUntil([&] { return tutoParent->ActiveSelf(); }));
    EXPECT_GT(Now() - swiped, 3.0);
    EXPECT_LE(Now() - swiped, 3.0 + step + TIME_EPSILON);
    // The frame that shows the overlay again also starts the new round.
    EXPECT_FALSE(CleanerController::swipeTutorial);
}

}  // namespace
}  // namespace telvanor
