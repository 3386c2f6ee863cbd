/*
 * Checks a game session run without a window: its touch input, clocks, frame hook, stored
 * preferences, trace output and button presses. The tests build a SimSession from fixed options,
 * advance it by frames, waits or a parsed script, and then look at the store, the dump, the trace
 * text or the touches a witness component recorded inside the scene. Input given between frames
 * shows up in the next frame that runs, so the order of touches and frame runs is part of what is
 * tested. Expected frame counts are exact, so an extra or missing frame in a helper shifts the
 * later figures.
 */
#include "sim/sim_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/data_files.h"
#include "levels/floors_file.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "sim/sim_runner.h"
#include "sim/sim_script.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"
#include "ui/button_handler.h"

namespace telvanor {
namespace {

// The start time is fixed so that the tests can compare stored times, such as "installTime", with
// a literal. Callers change the returned options before they build the session.
SimOptions Options() {
    SimOptions options;
    options.floors = ShippedFloorLayouts();
    options.now = 1709294400;  // 2024-03-01 12:00:00 UTC
    return options;
}

// Keeps every touch the game's input shows, frame by frame, with the game clock.
class TouchWitness final : public Component {
  public:
    // The touches are copied out of the input, so an entry still shows what its own frame saw
    // after later frames have run.
    struct Seen {
        double time;
        std::vector<Touch> touches;
    };
    std::vector<Seen> frames;
    void Tick() override {
        const Input& input = GetRuntime().GetPlatform().input;
        frames.push_back(
            {GetRuntime().Clock().Time(), {input.Touches().begin(), input.Touches().end()}});
    }
};

// Adds the witness to the scene of the app running at the moment of the call, so call it again for
// a new witness after a restart.
TouchWitness& Witness(SimSession& session) {
    return session.GetRuntime().GetScene().Create("witness").AddComponent<TouchWitness>();
}

// The travel is a fifth of the width even for vertical swipes: 1080 / 5 = 216, 1000 / 5 = 200 and
// 720 / 5 = 144. Up is positive y. The frame rates differ to show that the length of a swipe is
// counted in frames, not in seconds.
TEST(SimSessionTest, ASwipeLiftsSixFramesAfterItWentDownAFifthOfTheWidthAway) {
    struct Case {
        int fps;
        int width;
        int height;
        SlideDirection direction;
        glm::vec2 travel;
    };
    const Case cases[] = {
        {60, 1080, 1920, SlideDirection::Up, {0.0f, 216.0f}},
        {64, 1000, 1600, SlideDirection::Left, {-200.0f, 0.0f}},
        {30, 720, 1280, SlideDirection::Down, {0.0f, -144.0f}},
    };
    for (const Case& c : cases) {
        SimOptions options = Options();
        options.fps = c.fps;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        SimSession session(options);
        session.RunFrames(1);  // the witness starts ticking from the frame after it is added
        TouchWitness& witness = Witness(session);
        session.RunFrames(1);
        // Drops whatever was recorded before the swipe, so that index 0 below is the frame the
        // finger went down.
        witness.frames.clear();
        session.Swipe(c.direction);
        // One frame for the finger going down, five for its moves and one for the lift. This must
        // be an assertion that stops the test, because frames 0 and 6 are indexed below.
        ASSERT_EQ(witness.frames.size(), 7u) << c.fps;
        const glm::vec2 centre{c.width / 2.0f, c.height / 2.0f};
        for (std::size_t i = 0; i < witness.frames.size(); ++i) {
            ASSERT_EQ(witness.frames[i].touches.size(), 1u);
            const Touch& touch = witness.frames[i].touches[0];
            const TouchPhase expected = i == 0   ? TouchPhase::Began
                                        : i == 6 ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
            EXPECT_EQ(touch.phase, expected) << i;
            // The position runs evenly from the centre to the full travel. In the first case frame
            // 3 is halfway, at (540, 960 + 108).
            const glm::vec2 at = centre + c.travel * (static_cast<float>(i) / 6.0f);
            EXPECT_NEAR(touch.position.x, at.x, 1e-3) << i;
            EXPECT_NEAR(touch.position.y, at.y, 1e-3) << i;
        }
        // Seven frames span six steps: 0.1 s at 60 frames a second, 0.2 s at 30.
        EXPECT_DOUBLE_EQ(witness.frames[6].time - witness.frames[0].time, 6.0 / c.fps);
        // One frame before the witness was added, one after it, and the swipe's seven.
        EXPECT_EQ(session.FramesRun(), 9);
        EXPECT_TRUE(session.FingersDown().empty());
    }
}

// Finger 1 goes down before finger 0, so that order of arrival and order of number give different
// lists.
TEST(SimSessionTest, RawTouchesKeepTheOrderFingersWentDownAndStayStationaryUnmentioned) {
    SimSession session(Options());
    session.RunFrames(1);
    TouchWitness& witness = Witness(session);
    session.Touch(1, TouchPhase::Began, {10, 20});
    session.RunFrames(1);
    session.Touch(0, TouchPhase::Began, {30, 40});
    session.RunFrames(1);
    session.Touch(1, TouchPhase::Moved, {11, 21});
    session.RunFrames(1);
    session.Touch(1, TouchPhase::Ended, {12, 22});
    // The first of these frames shows the lift, the second that the finger is gone from the list.
    session.RunFrames(2);
    ASSERT_EQ(witness.frames.size(), 5u);
    // Keeps the touches in the order the input lists them, since the order is under test. Sorting
    // here would hide a mistake.
    auto phases = [&](std::size_t frame) {
        std::vector<std::pair<int, TouchPhase>> seen;
        for (const Touch& t : witness.frames[frame].touches) {
            seen.emplace_back(t.fingerId, t.phase);
        }
        return seen;
    };
    using P = std::vector<std::pair<int, TouchPhase>>;
    EXPECT_EQ(phases(0), (P{{1, TouchPhase::Began}}));
    EXPECT_EQ(phases(1), (P{{1, TouchPhase::Stationary}, {0, TouchPhase::Began}}));
    EXPECT_EQ(phases(2), (P{{1, TouchPhase::Moved}, {0, TouchPhase::Stationary}}));
    EXPECT_EQ(phases(3), (P{{1, TouchPhase::Ended}, {0, TouchPhase::Stationary}}));
    EXPECT_EQ(phases(4), (P{{0, TouchPhase::Stationary}}));
    // The finger nobody mentioned since it went down keeps its last position as well as its place
    // in the list.
    EXPECT_FLOAT_EQ(witness.frames[4].touches[0].position.x, 30.0f);
    // A swipe takes the lowest finger not down, after the fingers that are.
    witness.frames.clear();
    // Finger 0 is still down from above, so the swipe gets 1, which was freed by its lift.
    // Afterwards 1 is up again and 0 remains.
    session.Swipe(SlideDirection::Up);
    EXPECT_EQ(witness.frames[0].touches.back().fingerId, 1);
    EXPECT_EQ(session.FingersDown(), std::vector<int>{0});
}

// At 64 frames a second the step is a power of two, which a double holds exactly, so the times can
// be compared with plain equality.
TEST(SimSessionTest, TheClockIsFrameCountTimesTheStepAndTheWallClockFollows) {
    SimOptions options = Options();
    options.fps = 64;
    SimSession session(options);
    session.Wait(1.0);
    EXPECT_EQ(session.FramesRun(), 64);
    EXPECT_EQ(session.GameTime(), 1.0);
    EXPECT_EQ(session.GetRuntime().Clock().Time(), 1.0);
    session.Wait(0.1);  // 6.4 frames: the wait runs until at least that much has passed
    // 6.4 frames round up to 7, and 64 + 7 = 71.
    EXPECT_EQ(session.FramesRun(), 71);
    SimSession sixty(Options());
    sixty.Wait(0.1);
    // 0.1 s is six steps of 1/60 s. Rounding error in the time must not add a seventh frame.
    EXPECT_EQ(sixty.FramesRun(), 6);
    sixty.Wait(0.0);
    EXPECT_EQ(sixty.FramesRun(), 6);
    sixty.Wait(10.0);
    // 606 frames have run, which is 10.1 s; the time stamp counts whole seconds, so it has moved
    // on by 10.
    EXPECT_EQ(TimeStampNow(sixty.GetRuntime().GetPlatform().clock), 1709294400 + 10);
}

// The desktop renderer draws from the frame hook, so it must see every frame a script runs,
// whichever command runs it, after the frame and on the app of the moment.
TEST(SimSessionTest, TheFrameHookSeesEveryFrameOfAScriptOnceAfterItRan) {
    const SimScript script = ParseSimScript(
        "frames 3\nwait 0.1\nwait 2\npress play\nwait 3\nswipe right\n"
        "restart\nframes 2\n");
    // The message reads the error only when the assertion fails, which is when there is one to
    // read.
    ASSERT_FALSE(script.error) << *script.error;
    std::vector<std::int64_t> frames;
    std::vector<double> clocks;
    SimOptions options = Options();
    // Records both counters because a restart treats them differently: the session's frame count
    // goes on, the app's clock starts again.
    options.afterFrame = [&](SimSession& session) {
        frames.push_back(session.FramesRun());
        clocks.push_back(session.GetRuntime().Clock().Time());
    };
    SimSession session(options);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunSimScript(session, script, out, err), SIM_EXIT_OK) << err.str();
    ASSERT_EQ(static_cast<std::int64_t>(frames.size()), session.FramesRun());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i], static_cast<std::int64_t>(i) + 1);
    }
    // 3 + 6 + 120 + 180 + 7 frames before the restart; the new app's clock starts again.
    ASSERT_EQ(frames.size(), 318u);
    // Index 315 is the 316th frame, the last before the restart; the two frames after it belong to
    // the new app.
    EXPECT_DOUBLE_EQ(clocks[315], 316.0 / 60.0);
    EXPECT_DOUBLE_EQ(clocks[316], 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(clocks[317], 2.0 / 60.0);
}

// The given values must survive the filling in of defaults, while keys left out, such as "haptic",
// still get theirs.
TEST(SimSessionTest, PrefsFillTheStoreBeforeTheDefaults) {
    SimOptions options = Options();
    options.prefs = {{"currentFloor", 5}, {"currentBuilding", 2}, {"sound", 0}};
    SimSession session(options);
    session.RunFrames(90);
    const auto values = session.StoredValues();
    EXPECT_EQ(values.at("currentFloor"), 5);
    EXPECT_EQ(values.at("currentBuilding"), 2);
    EXPECT_EQ(values.at("sound"), 0);
    EXPECT_EQ(values.at("haptic"), 1);
    EXPECT_EQ(values.at("installTime"), 1709294400);
    const std::string dump = session.Dump();
    // The dump shows the stored numbers as switch positions: "sound" 0 as off, "haptic" 1 as
    // vibration on.
    EXPECT_NE(dump.find("\"switches\":{\"sound\":\"off\",\"vibration\":\"on\"}"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"currentBuild\":2"), std::string::npos) << dump;
}

TEST(SimSessionTest, TheDurableStoreKeepsTheSwitchesAcrossRunsAndRestarts) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("telvanor_sim_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The folder's name depends only on the test seed, so a run that broke off may have left one
    // behind, and its old values would be read as this run's.
    std::filesystem::remove_all(dir);
    {
        SimOptions options = Options();
        // Neither folder level exists at this point, so the session has to create both.
        options.dataDir = dir / "nested";
        SimSession session(options);
        session.RunFrames(60);
        session.Press(SimButton::Sound);
        EXPECT_EQ(session.Store().GetInt("sound"), 0);
        session.Restart();
        session.RunFrames(2);
        EXPECT_EQ(session.Store().GetInt("sound"), 0);
        EXPECT_NE(session.Dump().find("\"sound\":\"off\""), std::string::npos);
    }
    // Opened after the session above has gone out of scope, so the values come from the file and
    // not from the session's memory.
    SqlitePreferenceStore reopened(dir / "nested" / DATABASE_FILE_NAME);
    EXPECT_EQ(reopened.GetInt("sound"), 0);
    EXPECT_EQ(reopened.GetInt("installTime"), 1709294400);
    std::filesystem::remove_all(dir);
}

TEST(SimSessionTest, TraceLinesAreStampedAndNeverShowTheDeveloperKey) {
    std::ostringstream out;
    SimOptions options = Options();
    options.out = &out;
    options.trace = true;
    SimSession session(options);
    session.RunFrames(3);
    session.Press(SimButton::Privacy);
    std::istringstream lines(out.str());
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) {
        all.push_back(line);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(line.rfind("{\"event\":\"", 0), 0u) << line;
        EXPECT_NE(line.find(",\"frame\":"), std::string::npos) << line;
        EXPECT_NE(line.find(",\"clock\":"), std::string::npos) << line;
        EXPECT_EQ(line.back(), '}') << line;
    }
    // Without any line the loop above would check nothing, and front() below needs one.
    ASSERT_FALSE(all.empty());
    // The channel is registered as the notification manager is created, before any frame.
    EXPECT_EQ(
        all.front().rfind(
            "{\"event\":\"notification\",\"frame\":0,\"clock\":0,\"op\":\"register_channel\"", 0),
        0u)
        << all.front();
    const std::string text = out.str();
    // The call is stamped with frame 1 at 1/60 s, and its field after the name is a length in
    // place of the key.
    EXPECT_NE(text.find("{\"event\":\"analytics\",\"frame\":1,\"clock\":0.016666666666666666,"
                        "\"service\":\"attribution\",\"call\":\"set_developer_key\",\"length\":"),
              std::string::npos);
    // The press comes after the third frame and before a fourth, so it is stamped 3 and 3 / 60 =
    // 0.05.
    EXPECT_NE(text.find("\"event\":\"open_url\",\"frame\":3,\"clock\":0.05,\"url\":\"https://"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"event\":\"screen_awake\""), std::string::npos);
}

// The stream is given but tracing is not asked for; a stream alone must not turn it on.
TEST(SimSessionTest, WithoutTracingNothingIsWritten) {
    std::ostringstream out;
    SimOptions options = Options();
    options.out = &out;
    SimSession session(options);
    session.RunFrames(30);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace telvanor

namespace telvanor {
namespace {

// Runs the text in a new session and returns the normal output followed by the errors, so one
// string serves for dumps and refusals alike. The exit status goes to `status`.
std::string RunScript(const char* text, int* status) {
    const SimScript script = ParseSimScript(text);
    EXPECT_FALSE(script.error) << *script.error;
    SimSession session(Options());
    std::ostringstream out;
    std::ostringstream err;
    *status = RunSimScript(session, script, out, err);
    return out.str() + err.str();
}

// Play stands at canvas (0, -625): pixel (540, 335) of the 1080 x 1920 screen; Back at the
// top left of the game screen. A tap presses what it began and lifted on, however long it was
// held; a swipe nothing.
TEST(SimSessionTest, ATouchTapOnAButtonPressesItAndASwipeEndingOnOneDoesNot) {
    struct Case {
        const char* name;
        const char* script;
        const char* screen;
    };
    // The tap lifts five pixels away from where it began and still counts. The swipe starts below
    // Play and lifts on its centre, so the place of the lift alone must not press.
    const Case cases[] = {
        {"a tap on Play",
         "wait 1\ntouch 0 begin 540 335\nframes 2\ntouch 0 end 545 330\nwait 2\ndump\n",
         "\"screen\":\"game\""},
        {"a swipe up that ends on Play",
         "wait 1\ntouch 0 begin 540 100\nframes 2\ntouch 0 move 540 250\nframes 1\n"
         "touch 0 end 540 335\nwait 2\ndump\n",
         "\"screen\":\"home\""},
        {"a press on Play held longer than a swipe may last",
         "wait 1\ntouch 0 begin 540 335\nwait 0.6\ntouch 0 end 540 335\n"
         "wait 2\ndump\n",
         "\"screen\":\"game\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        const std::string output = RunScript(c.script, &status);
        EXPECT_EQ(status, SIM_EXIT_OK) << output;
        EXPECT_NE(output.find(c.screen), std::string::npos) << output;
    }
}

TEST(SimSessionTest, PressRefusesAButtonThatIsHiddenNow) {
    int status = -1;
    // On the home screen the dialog's Next is hidden.
    const std::string output = RunScript("wait 1\npress next\n", &status);
    EXPECT_EQ(status, SIM_EXIT_REFUSED);
    // The leading 2 is the script line of the refused command. Comparing the whole string also
    // shows that nothing else was printed.
    EXPECT_EQ(output, "2: press: the next button is hidden now\n");
}

}  // namespace
}  // namespace telvanor

namespace telvanor {
namespace {

// On a phone taller than 9:16 (1080 x 2340) Back keeps to the screen's top-left corner and Play
// to its bottom: a script's touch finds each where the dump says it is drawn, not where the
// 9:16 layout had it.
TEST(SimSessionTest, TouchesFindTheControlsWhereTheTallScreensEdgesTakeThem) {
    // The screen is 2340 - 1920 = 420 pixels taller than 9:16, so each end gains 210. That is the
    // shift expected of Play downwards and of Back upwards.
    SimOptions options = Options();
    options.screenWidth = 1080;
    options.screenHeight = 2340;
    SimSession session(options);
    session.Wait(4.0);
    const GameScene& game = session.Game();
    const glm::vec2 play = PlaceOnCanvas(*game.buttons->playBtn).position;
    EXPECT_NEAR(play.y, game.buttons->playBtn->GetTransform().LocalPosition().y - 210.0f, 1e-3);
    auto tap = [&](glm::vec2 canvasPoint) {
        // Canvas points count from the screen's centre and pixels from its bottom-left corner, so
        // half of 1080 x 2340 is added. Canvas (0, -835) becomes pixel (540, 335).
        const glm::vec2 pixel = canvasPoint + glm::vec2(540, 1170);
        session.Touch(1, TouchPhase::Began, pixel);
        session.RunFrames(2);
        session.Touch(1, TouchPhase::Ended, pixel);
        session.RunFrames(2);
    };
    tap(play);
    // The flag is static, not part of the session. The test stops here if Play was missed, since
    // Back is tapped from the game screen.
    ASSERT_TRUE(session.RunUntil([] { return ButtonHandler::PlayPressed; }, 2.0));
    session.Wait(3.0);
    const glm::vec2 back = PlaceOnCanvas(*game.buttons->backBtn).position;
    EXPECT_NEAR(back.y, game.buttons->backBtn->GetTransform().LocalPosition().y + 210.0f, 1e-3);
    // 960 is half of 1920, the top edge of the 9:16 view. Above it, a touch aimed by the old
    // layout could not pass for a correct one.
    EXPECT_GT(back.y, 960.0f) << "Back is not above the 9:16 view";
    tap(back);
    EXPECT_TRUE(session.RunUntil([] { return !ButtonHandler::PlayPressed; }, 2.0));
}

}  // namespace
}  // namespace telvanor
