/*
 * Drives tweens frame by frame and checks where the object stands partway, on the last frame and
 * afterwards. Each test starts tweens on one object below a raised parent, steps the runtime with
 * Frame or Frames, then reads the Transform. Frame counts follow from duration divided by step,
 * rounded up: at 1/64 s, 0.25 s takes 16 frames and 0.1 s takes 7.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

class TweenTest : public RuntimeTest {
  protected:
    // Declaration order matters here: cleaner needs parent, and t needs cleaner.
    GameObject& parent = scene.Create("crane");
    GameObject& cleaner = scene.Create("cleaner", &parent);
    TweenSystem& tweens = runtime.Tweens();
    Transform& t = cleaner.GetTransform();

    void SetUp() override {
        // Raising the parent by 10 keeps world and local apart: a world y of 2 is a local y of -8.
        parent.GetTransform().SetLocalPosition({0, 10, 0});
        Frame();
    }
};

TEST_F(TweenTest, AWorldMoveOnOneAxisReachesItsTargetWhenItsTimeHasPassed) {
    t.SetPosition({1, 5, -1});
    tweens.MoveAxis(cleaner, Axis::Y, 2.0f, 0.25);  // 16 frames of 1/64 s
    Frames(8);
    const float midway = t.Position().y;
    EXPECT_LT(midway, 5.0f);
    EXPECT_GT(midway, 2.0f);
    EXPECT_LT(midway, 3.5f);  // eased: more than half the way at half the time
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    Frames(7);
    EXPECT_GT(t.Position().y, 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(t.Position().y, 2.0f);
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    EXPECT_FLOAT_EQ(t.Position().z, -1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, LocalMovesWorkInTheParentsSpace) {
    tweens.Move(cleaner, {3, 0, 0}, 0.1, Space::Local);
    Frames(10);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(3, 0, 0));
    EXPECT_FLOAT_EQ(t.Position().y, 10.0f);
}

TEST_F(TweenTest, ZeroDurationReachesTheTargetAtOnce) {
    tweens.Scale(cleaner, 0.0f, 0.0);
    // Read without stepping a frame, so the call itself must have written the target.
    EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f));
    tweens.MoveAxis(cleaner, Axis::X, 4.0f, 0.0);
    EXPECT_FLOAT_EQ(t.Position().x, 4.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, RotationTurnsTheShortWayAndLandsOnTheAnglesAskedFor) {
    t.SetLocalEulerAngles({0, 180, 350});
    tweens.Rotate(cleaner, {0, 180, 3}, 0.125);
    Frames(4);
    const float z = t.LocalEulerAngles().z;
    EXPECT_TRUE(z > 350.0f && z < 363.0f) << z;  // through 360, not back through 180
    Frames(4);
    // The turn runs 13 degrees up from 350, yet must end on 3 as given, not on 363.
    EXPECT_EQ(t.LocalEulerAngles(), glm::vec3(0, 180, 3));
}

TEST_F(TweenTest, ScaleUniformOrOneAxis) {
    t.SetLocalScale({20, 20, 16});
    tweens.ScaleAxis(cleaner, Axis::Y, 25.0f, 0.125);
    Frames(8);
    EXPECT_EQ(t.LocalScale(), glm::vec3(20, 25, 16));
    tweens.Scale(cleaner, 120.0f, 0.1);
    Frames(7);
    EXPECT_EQ(t.LocalScale(), glm::vec3(120.0f));
}

TEST_F(TweenTest, TheLaterTweenWinsAndDestroyedObjectsDropTheirTweens) {
    tweens.MoveAxis(cleaner, Axis::X, 10.0f, 0.5);
    tweens.MoveAxis(cleaner, Axis::X, -10.0f, 0.25);
    // Both tweens write x each frame. The second ends here after 16 frames while the first is only
    // halfway through its 32.
    Frames(16);
    EXPECT_FLOAT_EQ(t.Position().x, -10.0f);
    Frames(16);
    EXPECT_FLOAT_EQ(t.Position().x, 10.0f);  // the first runs on to its own end

    tweens.MoveAxis(cleaner, Axis::X, 0.0f, 1.0);
    scene.Destroy(cleaner);
    Frame();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    Frames(70);  // nothing touches the freed object
}

TEST_F(TweenTest, ATweenAtSixtyFramesPerSecondEndsOnTheExpectedFrame) {
    step = 1.0 / 60.0;
    frames = 0;
    Frame();
    // As a float this is about 0.1000000015, a hair more than six steps of 1/60 s, so a bare
    // comparison of elapsed time with duration would end one frame late.
    tweens.MoveAxis(cleaner, Axis::Y, 1.0f, 2 * 0.05f);  // float seconds, 6 frames
    Frames(5);
    EXPECT_NE(t.Position().y, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(t.Position().y, 1.0f);
}

}  // namespace
}  // namespace telvanor
