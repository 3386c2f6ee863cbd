/*
 * Feeds touch events to FrameTouches and checks what a game sees in each frame. Put may come
 * several times for one finger within a frame; BeginFrame moves on to the next one, where a held
 * finger turns Stationary, a lifted one disappears and events that had to wait come out.
 * LiftedThisFrame pairs a lift with the point where the finger went down. QueueSwipe plays a
 * made-up press and lift through the same frames but stays out of that list.
 */
#include "platform/frame_touches.h"

#include <gtest/gtest.h>

namespace telvanor {
namespace {

// Keeps the order of the touch list, so the comparisons below also pin which finger comes first.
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
    // The start is still the press at (10, 20), not the move to (30, 20), so the whole travel can
    // be worked out from the lift.
    EXPECT_EQ(touches.LiftedThisFrame()[0].start, glm::vec2(10, 20));
    EXPECT_EQ(touches.LiftedThisFrame()[0].touch.position, glm::vec2(50, 25));
    // An ended touch shows for one frame; this call removes it.
    touches.BeginFrame();
    EXPECT_TRUE(touches.Touches().empty());
}

TEST(FrameTouchesTest, MovesAndLiftsOfUnknownFingersAreIgnored) {
    FrameTouches touches;
    // Without a Began there is no start point to remember, so neither event may create a touch.
    touches.Put(1, TouchPhase::Moved, {5, 5});
    touches.Put(1, TouchPhase::Ended, {5, 5});
    EXPECT_TRUE(touches.Touches().empty());
}

// What the game sees, frame by frame, of events that came together in one frame: the press
// always shows first, where the finger went down.
TEST(FrameTouchesTest, EventsOfOneFrameAfterThePressShowInTheNextFrames) {
    struct Event {
        int finger;
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Seen {
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        // May be shorter than seen; the frames beyond its end get no events.
        std::vector<std::vector<Event>> frames;  // the events before each frame
        std::vector<Seen> seen;                  // finger 1 in each frame
    };
    using P = TouchPhase;
    // In the whole swipe the press takes the first frame, and both moves and the lift merge into
    // one Ended at (9, 1) in the second. A move and a lift merge at once when the press was shown
    // in an earlier frame. A new press after a lift waits one frame more, so that the lift is not
    // lost.
    const std::vector<Case> cases = {
        {"down and up",
         {{{1, P::Began, {1, 1}}, {1, P::Ended, {1, 1}}}, {}},
         {{P::Began, {1, 1}}, {P::Ended, {1, 1}}}},
        {"down and a move",
         {{{1, P::Began, {1, 1}}, {1, P::Moved, {9, 1}}}, {}},
         {{P::Began, {1, 1}}, {P::Moved, {9, 1}}}},
        {"a whole swipe",
         {{{1, P::Began, {1, 1}},
           {1, P::Moved, {5, 1}},
           {1, P::Moved, {9, 1}},
           {1, P::Ended, {9, 1}}},
          {}},
         {{P::Began, {1, 1}}, {P::Ended, {9, 1}}}},
        {"a move and the lift",
         {{{1, P::Began, {1, 1}}}, {{1, P::Moved, {5, 1}}, {1, P::Ended, {9, 1}}}},
         {{P::Began, {1, 1}}, {P::Ended, {9, 1}}}},
        {"up and down again",
         {{{1, P::Began, {1, 1}}}, {{1, P::Ended, {1, 1}}, {1, P::Began, {7, 7}}}, {}},
         {{P::Began, {1, 1}}, {P::Ended, {1, 1}}, {P::Began, {7, 7}}}},
    };
    for (const Case& c : cases) {
        FrameTouches touches;
        for (std::size_t frame = 0; frame < c.seen.size(); ++frame) {
            // A new object is already in its first frame, so only the later ones have to be begun.
            if (frame > 0) {
                touches.BeginFrame();
            }
            if (frame < c.frames.size()) {
                for (const Event& e : c.frames[frame]) {
                    touches.Put(e.finger, e.phase, e.at);
                }
            }
            // Must be an ASSERT, since the next checks read element 0.
            ASSERT_EQ(touches.Touches().size(), 1u) << c.name << ", frame " << frame;
            EXPECT_EQ(touches.Touches()[0].phase, c.seen[frame].phase)
                << c.name << ", frame " << frame;
            EXPECT_EQ(touches.Touches()[0].position, c.seen[frame].at)
                << c.name << ", frame " << frame;
        }
    }
}

TEST(FrameTouchesTest, TwoFingersInOneFrameEachShowTheirPress) {
    FrameTouches touches;
    touches.Put(1, TouchPhase::Began, {1, 1});
    touches.Put(2, TouchPhase::Began, {2, 2});
    // Only finger 1 has an event waiting, so in the next frame it ends while finger 2 simply
    // holds.
    touches.Put(1, TouchPhase::Ended, {1, 1});
    EXPECT_EQ(Phases(touches), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Began}));
    touches.BeginFrame();
    EXPECT_EQ(Phases(touches),
              (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Stationary}));
}

TEST(FrameTouchesTest, AQueuedSwipeLiftsNextFrameAndIsNoTap) {
    FrameTouches touches;
    touches.QueueSwipe(1001, {100, 100}, {200, 100});
    // The press shows in the current frame, without a BeginFrame in between.
    EXPECT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Began});
    touches.BeginFrame();
    ASSERT_EQ(Phases(touches), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(touches.Touches()[0].position, glm::vec2(200, 100));
    // The touch list shows the lift but this list does not, so code that makes taps from lifts
    // gets none.
    EXPECT_TRUE(touches.LiftedThisFrame().empty());
    touches.BeginFrame();
    touches.Put(1001, TouchPhase::Began, {0, 0});  // the same id later as a real finger
    touches.Put(1001, TouchPhase::Ended, {0, 0});
    // The lift came in the same frame as its press, so it shows only now. It is listed, which
    // proves that the swipe left no mark on the id.
    touches.BeginFrame();
    EXPECT_EQ(touches.LiftedThisFrame().size(), 1u);
}

}  // namespace
}  // namespace telvanor
