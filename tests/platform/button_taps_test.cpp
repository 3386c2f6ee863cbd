#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/swipe_controller.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace telvanor {
namespace {

// A tap is whatever travels too short a way to be a swipe, however long it is held.
static_assert(ButtonTaps::MAX_TAP_TRAVEL == SwipeController::MIN_SWIPE_DISTANCE);

// A 1080 x 1920 screen over the canvas, so a pixel is a canvas unit: canvas (0, 0) is the
// pixel (540, 960). Button "a" stands at canvas (0, -600), "b" at (0, 600), each 200 x 200;
// "over" lies on top of "a"'s right half.
class ButtonTapsTest : public ::testing::Test {
  protected:
    Runtime runtime;
    ScriptedInput input;
    ButtonTaps taps;
    std::vector<std::string> pressed;
    std::map<std::string, GameObject*> buttons;
    double now = 0.0;

    GameObject& AddButton(GameObject& canvas, const char* name, glm::vec2 at, glm::vec2 size) {
        GameObject& object = runtime.GetScene().Create(name, &canvas);
        object.GetTransform().SetLocalPosition({at, 0.0f});
        Button& button = object.AddComponent<Button>();
        button.size = size;
        button.onClick = [this, name] { pressed.emplace_back(name); };
        buttons[name] = &object;
        return object;
    }

    void SetUp() override {
        GameObject& canvas = runtime.GetScene().Create("Canvas");
        canvas.AddComponent<Canvas>();
        AddButton(canvas, "a", {0, -600}, {200, 200});
        AddButton(canvas, "b", {0, 600}, {200, 200});
        // It covers x 60 to 100, inside "a", which covers -100 to 100. A tap at x 85 is therefore
        // on both buttons, and one at x -50 on "a" alone.
        AddButton(canvas, "over", {80, -600}, {40, 200});
    }

    static glm::vec2 Pixel(glm::vec2 canvasPoint) { return canvasPoint + glm::vec2(540, 960); }

    // One frame: these touches at game time t.
    void Frame(double t, std::vector<Touch> touches) {
        now = t;
        for (const Touch& touch : touches) {
            input.AddTouch(touch);
        }
        taps.Update(runtime.GetScene(), input);
        input.EndFrame();
    }
};

struct Step {
    double time;
    TouchPhase phase;
    glm::vec2 canvasPoint;
};

TEST_F(ButtonTapsTest, OnlyATapThatBeginsAndLiftsOnOneButtonPressesIt) {
    struct Case {
        const char* name;
        std::vector<Step> steps;  // one finger
        std::vector<std::string> pressed;
    };
    const TouchPhase B = TouchPhase::Began;
    const TouchPhase M = TouchPhase::Moved;
    const TouchPhase E = TouchPhase::Ended;
    const Case cases[] = {
        {"a tap on a button", {{0.0, B, {0, -600}}, {0.1, E, {0, -600}}}, {"a"}},
        {"a tap that wobbles less than a swipe",
         {{0.0, B, {-40, -600}}, {0.2, E, {40, -600}}},
         {"a"}},
        {"a press held longer than the longest swipe",
         {{0.0, B, {0, -600}}, {0.55, E, {0, -600}}},
         {"a"}},
        {"a press held for seconds that wobbles",
         {{0.0, B, {0, -600}}, {1.0, M, {30, -600}}, {2.5, M, {-30, -600}}, {4.0, E, {0, -600}}},
         {"a"}},
        {"a slow drag away and back",
         {{0.0, B, {-95, -600}}, {1.0, M, {5, -600}}, {2.0, E, {-95, -600}}},
         {}},
        {"a swipe that ends on a button",
         {{0.0, B, {0, 300}}, {0.1, M, {0, 500}}, {0.2, E, {0, 600}}},
         {}},
        {"a swipe that begins on a button", {{0.0, B, {0, 600}}, {0.2, E, {0, 300}}}, {}},
        {"a swipe that begins and ends on one button",
         {{0.0, B, {-95, 600}}, {0.1, M, {0, 500}}, {0.2, E, {-95, 690}}},
         {}},
        {"a travel of exactly a swipe's shortest distance",
         {{0.0, B, {-45.9f, 600}}, {0.1, E, {45.9f, 600}}},
         {}},
        {"a drag from one button to another", {{0.0, B, {0, -600}}, {0.3, E, {0, 600}}}, {}},
        {"a lift off the button it began on", {{0.0, B, {0, -520}}, {0.1, E, {0, -430}}}, {}},
        {"a cancelled tap", {{0.0, B, {0, -600}}, {0.1, TouchPhase::Cancelled, {0, -600}}}, {}},
        {"the topmost button takes the tap",
         {{0.0, B, {85, -600}}, {0.1, E, {85, -600}}},
         {"over"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        for (const Step& step : c.steps) {
            Frame(step.time, {{0, step.phase, Pixel(step.canvasPoint)}});
        }
        Frame(c.steps.back().time + 0.02, {});
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST_F(ButtonTapsTest, EachFingerTapsOnItsOwnAndHiddenOrDisabledButtonsTakeNoTap) {
    // Finger 0 goes down first but lifts last, so the names come in the order of the lifts: "b",
    // then "a".
    Frame(0.0, {{0, TouchPhase::Began, Pixel({0, -600})}, {1, TouchPhase::Began, Pixel({0, 600})}});
    Frame(0.1,
          {{0, TouchPhase::Stationary, Pixel({0, -600})}, {1, TouchPhase::Ended, Pixel({0, 600})}});
    Frame(0.2, {{0, TouchPhase::Ended, Pixel({0, -600})}});
    EXPECT_EQ(pressed, (std::vector<std::string>{"b", "a"}));

    pressed.clear();
    runtime.GetScene().Find("b")->SetActive(false);
    runtime.GetScene().Find("a")->GetComponent<Button>()->interactable = false;
    // The second point lies on "a" but left of "over", which is still active and would otherwise
    // take the tap.
    for (glm::vec2 at : {glm::vec2(0, 600), glm::vec2(-50, -600)}) {
        Frame(1.0, {{0, TouchPhase::Began, Pixel(at)}});
        Frame(1.1, {{0, TouchPhase::Ended, Pixel(at)}});
    }
    EXPECT_TRUE(pressed.empty());
}

// The focus ring in reading order ("b" above, then "a" and "over" on one row, left to right):
// the window's ring goes round, the page's leaves past an end and shows again from the end
// it enters at.
TEST_F(ButtonTapsTest, TheFocusRingGoesInReadingOrderAndRoundOrOutAtTheEnds) {
    struct Case {
        const char* name;
        ButtonFocus::AtTheEnd atTheEnd;
        std::vector<int> steps;
        std::vector<std::string> focused;  // after each step; "" for a hidden ring
    };
    using enum ButtonFocus::AtTheEnd;
    const Case cases[] = {
        {"forward, round", GoRound, {1, 1, 1, 1}, {"b", "a", "over", "b"}},
        {"back, round", GoRound, {-1, -1, -1, -1}, {"over", "a", "b", "over"}},
        {"forward, out and in", Leave, {1, 1, 1, 1, 1}, {"b", "a", "over", "", "b"}},
        {"back, out and in", Leave, {-1, -1, -1, -1, -1}, {"over", "a", "b", "", "over"}},
        {"out at the top", Leave, {1, -1, 1}, {"b", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonFocus focus(buttons);
        std::vector<std::string> seen;
        for (int step : c.steps) {
            const bool moved = focus.Move(step, c.atTheEnd);
            const GameObject* on = focus.Focused();
            EXPECT_EQ(moved, on != nullptr);
            seen.emplace_back(on != nullptr ? on->Name() : "");
        }
        EXPECT_EQ(seen, c.focused);
    }
}

}  // namespace
}  // namespace telvanor

namespace telvanor {
namespace {

// A screen 210 units taller than 9:16 at the top and the bottom, and 40 wider on the left: a
// button that keeps to the top-left corner is drawn, tapped and pressed where the corner takes
// it, and no longer where the 9:16 layout put it; one left in the middle stays.
TEST(EdgeAnchorTest, AButtonIsTappedWhereTheScreensEdgesTakeIt) {
    Runtime runtime;
    ScriptedInput input;
    ButtonTaps taps;
    std::vector<std::string> pressed;
    GameObject& canvasObject = runtime.GetScene().Create("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    canvas.edges = {.left = 580, .right = 540, .top = 1170, .bottom = 1170};
    auto add = [&](const char* name, glm::vec2 at) -> GameObject& {
        GameObject& object = runtime.GetScene().Create(name, &canvasObject);
        object.GetTransform().SetLocalPosition({at, 0.0f});
        Button& button = object.AddComponent<Button>();
        button.size = {150, 110};
        button.onClick = [&pressed, name] { pressed.emplace_back(name); };
        return object;
    };
    GameObject& corner = add("corner", {-430, 840});
    EdgeAnchor& anchor = corner.AddComponent<EdgeAnchor>();
    anchor.horizontal = EdgeAnchor::Horizontal::Left;
    anchor.vertical = EdgeAnchor::Vertical::Top;
    add("middle", {0, 0});
    EXPECT_EQ(PlaceOnCanvas(corner).position, glm::vec2(-470, 1050));

    // Touches as pixels of the 9:16 view (1080 x 1920), y up from its bottom edge.
    auto tap = [&](glm::vec2 canvasPoint) {
        const glm::vec2 pixel = canvasPoint + glm::vec2(540, 960);
        input.AddTouch({1, TouchPhase::Began, pixel});
        taps.Update(runtime.GetScene(), input);
        input.EndFrame();
        input.AddTouch({1, TouchPhase::Ended, pixel});
        taps.Update(runtime.GetScene(), input);
        input.EndFrame();
    };
    tap({-430, 840});
    EXPECT_TRUE(pressed.empty()) << "pressed where the 9:16 layout had it";
    tap({-470, 1050});
    tap({0, 0});
    EXPECT_EQ(pressed, (std::vector<std::string>{"corner", "middle"}));

    // A key presses it where it stands, above the 9:16 view but within the screen; once it has
    // slid out past the screen's top edge, not.
    pressed.clear();
    EXPECT_TRUE(PressTappable({{"corner", &corner}}, {"corner"}));
    corner.GetTransform().SetLocalPosition({-430, 1200, 0});
    EXPECT_FALSE(PressTappable({{"corner", &corner}}, {"corner"}));
    EXPECT_EQ(pressed, std::vector<std::string>{"corner"});
}

}  // namespace
}  // namespace telvanor
