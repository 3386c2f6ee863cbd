#include "platform/frame_touches.h"

#include <gtest/gtest.h>

namespace telvanor {
namespace {

std::vector<TouchPhase> Phases(const FrameTouches& touches) {
    std::vector<TouchPhase> phases;
    for (const Touch& touch : touches.Touches()) {
        phases.push_back(touch.phase);
    }
    return phases;
}

TEST(FrameTouchesTest, AFingerGoesDownHoldsAndLiftsWhereItWentDownRemembered) {
    FrameTouches touches;
    touches.Put(3, TouchPhase::Began, {10, 20});
    EXPECT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Began});
    touches.BeginFrame();
    EXPECT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Stationary});
    touches.Put(3, TouchPhase::Moved, {30, 20});
    touches.BeginFrame();
    touches.Put(3, TouchPhase::Ended, {50, 25});
    ASSERT_EQ(touches.LiftedThisFrame().size(), 1u);
    EXPECT_EQ(touches.LiftedThisFrame()[0].start, glm::vec2(10, 20));
    EXPECT_EQ(touches.LiftedThisFrame()[0].touch.position, glm::vec2(50, 25));
    touches.BeginFrame();
    EXPECT_TRUE(touches.Touches().empty());
}

TEST(FrameTouchesTest, MovesOfUnknownFingersAndAMoveInTheFrameOfTheDownAreNotNewTouches) {
    FrameTouches touches;
    touches.Put(1, TouchPhase::Moved, {5, 5});
    EXPECT_TRUE(touches.Touches().empty());
    touches.Put(2, TouchPhase::Began, {1, 1});
    touches.Put(2, TouchPhase::Moved, {2, 2});
    EXPECT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Began});
    EXPECT_EQ(touches.Touches()[0].position, glm::vec2(2, 2));
}

TEST(FrameTouchesTest, AQueuedSwipeLiftsNextFrameAndIsNoTap) {
    FrameTouches touches;
    touches.QueueSwipe(1001, {100, 100}, {200, 100});
    EXPECT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Began});
    touches.BeginFrame();
    ASSERT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(touches.Touches()[0].position, glm::vec2(200, 100));
    EXPECT_TRUE(touches.LiftedThisFrame().empty());
    touches.BeginFrame();
    touches.Put(1001, TouchPhase::Began, {0, 0});  // the same id later as a real finger
    touches.Put(1001, TouchPhase::Ended, {0, 0});
    EXPECT_EQ(touches.LiftedThisFrame().size(), 1u);
}

}  // namespace
}  // namespace telvanor
