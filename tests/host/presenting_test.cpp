#include "host/presenting.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace telvanor {
namespace {

// A frame of one still box, one fan blade turned by `fan` radians, and one label.
render::Frame FrameWith(float fan, const char* label = "1") {
    render::Frame frame;
    frame.hasScene = true;
    frame.boxes.push_back({glm::mat4(1.0f), glm::vec4(1.0f)});
    render::Box blade{glm::rotate(glm::mat4(1.0f), fan, glm::vec3(0, 0, 1)), glm::vec4(0.5f)};
    blade.ambient = true;
    frame.boxes.push_back(blade);
    frame.hasCanvas = true;
    frame.labels.push_back(label);
    return frame;
}

TEST(PresentingTest, DrawsWhatChangedAndTheFansOnlySlowlyOnAnIdleScreen) {
    struct Step {
        double time;
        float fan;
        const char* label;
        bool input;
        bool shown;
    };
    constexpr double PACE = 1.0 / Presenting::IDLE_FPS;  // between idle fan frames
    constexpr double AGAIN = 2.11 + PACE;                // a fan frame due again, and after
    const Step steps[] = {
        {0.00, 0.0f, "1", false, true},           // the first frame is always drawn
        {0.02, 0.0f, "1", false, false},          // nothing changed
        {0.04, 0.1f, "1", false, true},           // the fan turns while the screen is not idle
        {0.06, 0.1f, "2", false, true},           // a label changes
        {2.10, 0.2f, "2", false, true},           // idle now: the first fan frame
        {2.12, 0.3f, "2", false, false},          // too soon for the idle fan pace
        {AGAIN, 0.4f, "2", false, true},          // the idle pace after the last drawn
        {AGAIN + 0.02, 0.4f, "3", false, true},   // anything else is drawn at once
        {AGAIN + 0.04, 0.5f, "3", false, true},   // and ends the idle pace
        {AGAIN + 2.10, 0.6f, "3", false, true},   // idle again
        {AGAIN + 2.12, 0.7f, "3", false, false},  // too soon
        {AGAIN + 2.13, 0.8f, "3", true, true},    // the player touches: full pace again
    };
    Presenting presenting;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        if (step.input) {
            presenting.NoteInput(step.time);
        }
        EXPECT_EQ(presenting.ShouldShow(FrameWith(step.fan, step.label), step.time), step.shown);
    }
    const double later = AGAIN + 2.15;
    presenting.Forget();
    EXPECT_TRUE(presenting.ShouldShow(FrameWith(0.8f, "3"), later));
    EXPECT_FALSE(presenting.Idle(later));
    EXPECT_TRUE(presenting.Idle(later + Presenting::IDLE_AFTER_SECONDS));
}

}  // namespace
}  // namespace telvanor
