#include "desktop/presenting.h"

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
    const Step steps[] = {
        {0.00, 0.0f, "1", false, true},   // the first frame is always drawn
        {0.02, 0.0f, "1", false, false},  // nothing changed
        {0.04, 0.1f, "1", false, true},   // the fan turns while the screen is not idle
        {0.06, 0.1f, "2", false, true},   // a label changes
        {2.10, 0.2f, "2", false, true},   // idle now: the first fan frame after 1/6 s
        {2.12, 0.3f, "2", false, false},  // too soon for the idle fan pace
        {2.30, 0.4f, "2", false, true},   // 1/6 s after the last drawn
        {2.32, 0.4f, "3", false, true},   // anything else is drawn at once, idle or not
        {2.34, 0.5f, "3", false, true},   // and ends the idle pace
        {4.40, 0.6f, "3", false, true},  {4.45, 0.7f, "3", false, false},
        {4.46, 0.8f, "3", true, true},  // the player touches: full pace again
    };
    Presenting presenting;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        if (step.input) {
            presenting.NoteInput(step.time);
        }
        EXPECT_EQ(presenting.ShouldShow(FrameWith(step.fan, step.label), step.time), step.shown);
    }
    presenting.Forget();
    EXPECT_TRUE(presenting.ShouldShow(FrameWith(0.8f, "3"), 4.5));
    EXPECT_FALSE(presenting.Idle(4.5));
    EXPECT_TRUE(presenting.Idle(4.5 + Presenting::IDLE_AFTER_SECONDS));
}

}  // namespace
}  // namespace telvanor
