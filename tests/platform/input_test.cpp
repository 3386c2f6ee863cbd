/*
 * Scripts two touches and a key press, reads them back, and checks that EndFrame drops them while
 * the screen size stays.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

namespace telvanor {
namespace {

TEST(ScriptedInput, AFrameSeesWhatWasScriptedAndTheNextStartsEmpty) {
    ScriptedInput input(720, 1280);
    // The higher id goes in first, so a list sorted by finger id would fail the checks below.
    input.AddTouch({.fingerId = 3, .phase = TouchPhase::Began, .position = {100, 200}});
    input.AddTouch({.fingerId = 1, .phase = TouchPhase::Stationary, .position = {50, 60}});
    input.PressKey(Key::Up);

    // The order of the list is the device's, not the finger ids'.
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].fingerId, 3);
    EXPECT_EQ(input.Touches()[1].fingerId, 1);
    EXPECT_TRUE(input.KeyPressedThisFrame(Key::Up));
    EXPECT_FALSE(input.KeyPressedThisFrame(Key::Down));

    input.EndFrame();
    EXPECT_TRUE(input.Touches().empty());
    EXPECT_FALSE(input.KeyPressedThisFrame(Key::Up));
    EXPECT_EQ(input.ScreenWidth(), 720);
    EXPECT_EQ(input.ScreenHeight(), 1280);
}

}  // namespace
}  // namespace telvanor
