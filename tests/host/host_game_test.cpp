#include "host/host_game.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/recording_platform.h"
#include "platform/game_object.h"
#include "scene/flag_reset.h"

namespace telvanor {
namespace {

constexpr double PERIOD = 1.0 / 60.0;
const DrawingArea AREA{540, 960, 1.0f, true, {}};

// The game as a frontend runs it, on the recording ports with a ViewInput, settled on the idle
// home screen of building 1 (the first flight over, nothing moving but the fans).
class HomeScreen {
  public:
    HomeScreen() {
        ResetSharedFlags();
        const std::string problem =
            game.Build(std::string(TELVANOR_SOURCE_DIR) + "/data/floors.txt", {});
        EXPECT_EQ(problem, "");
        while (time < 4.0) {
            Turn(false);
        }
    }
    ~HomeScreen() { ResetSharedFlags(); }
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    // One turn a display period after the last; its frames step the clock by a millisecond.
    // Returns the frames it ran and whether it drew.
    std::pair<int, bool> Turn(bool answer) {
        time = turnStart += PERIOD;
        int frames = 0;
        auto clock = [&] {
            ++frames;
            return time += 0.001;
        };
        return {frames, game.Turn(clock, AREA, answer) != nullptr};
    }
    glm::vec3 Camera() { return game.Scene().mainCamera->GetTransform().Position(); }

    RecordingPlatform ports;
    ViewInput input;
    Platform platform{input,
                      ports.audio,
                      ports.device,
                      ports.log,
                      ports.preferences,
                      ports.clock,
                      ports.random,
                      ports.services.analytics,
                      ports.services.attribution,
                      ports.services.social,
                      ports.notifications};
    HostGame game{platform, input};
    double turnStart = 0.0;
    double time = 0.0;
};

TEST(HostGame, ATurnRunsTheFramesAKeyNeedsBackToBackAndDrawsTheFirstThatShowsIt) {
    struct Case {
        std::string name;
        bool answer;
        int cameraMovesInTurn;  // the turn (from 1) whose drawn picture first shows the flight
        int framesInThatTurn;
    };
    const Case cases[] = {
        // The press, the lift (the swipe read, the flight started where the camera stands),
        // the flight's first step: one turn, drawn once.
        {"answered", true, 1, 3},
        // One frame a turn: the flight shows in the third.
        {"not answered", false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeScreen home;
        const glm::vec3 before = home.Camera();
        home.input.QueueSwipe({-1.0f, 0.0f});  // the Left arrow: the next building
        for (int turn = 1; turn <= 3; ++turn) {
            const auto [frames, drew] = home.Turn(c.answer && turn == 1);
            if (home.Camera() != before) {
                EXPECT_EQ(turn, c.cameraMovesInTurn);
                EXPECT_EQ(frames, c.framesInThatTurn);
                EXPECT_TRUE(drew) << "the first picture of the flight was not drawn";
                break;
            }
            EXPECT_LT(turn, 3) << "the camera never set off";
        }
    }
}

TEST(HostGame, ATurnWithNothingNewToShowRunsAtMostTheAnswersFrames) {
    // A key the game does nothing with: the turn gives up after ANSWER_FRAMES more frames.
    HomeScreen home;
    EXPECT_EQ(home.Turn(true).first, 1 + HostGame::ANSWER_FRAMES);
    EXPECT_EQ(home.Turn(false).first, 1);
}

}  // namespace
}  // namespace telvanor
