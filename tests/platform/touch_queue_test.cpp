/*
 * Checks how raw touch events, pushed as a device reports them, become one list of touches per
 * frame. The events of a frame go in first, BeginFrame then builds the list, and the list is
 * turned into text and compared. A lift that arrives in the same frame as its press waits for the
 * next one, so a quick tap is not lost. A table holds the event sequences with the list expected
 * for each frame.
 */
#include "platform/touch_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvanor {
namespace {

struct Pushed {
    int finger;
    TouchPhase phase;
    float x;
};

// What one frame's list shows, as "finger:phase@x" in list order.
std::string Show(std::span<const Touch> touches) {
    std::string out;
    for (const Touch& t : touches) {
        const char* phase = "?";
        switch (t.phase) {
            case TouchPhase::Began:
                phase = "began";
                break;
            case TouchPhase::Moved:
                phase = "moved";
                break;
            case TouchPhase::Stationary:
                phase = "still";
                break;
            case TouchPhase::Ended:
                phase = "ended";
                break;
            case TouchPhase::Cancelled:
                phase = "cancelled";
                break;
        }
        if (!out.empty()) {
            out += ' ';
        }
        // The cast drops the fraction; the positions in the table are whole numbers, so 10.0f
        // shows as 10.
        out += std::to_string(t.fingerId) + ":" + phase + "@" +
               std::to_string(static_cast<int>(t.position.x));
    }
    return out;
}

TEST(TouchQueueTest, EveryFingerShowsOnePhaseAFrameAndKeepsWhereItWentDown) {
    struct Case {
        const char* name;
        std::vector<std::vector<Pushed>> events;  // per frame, as the device reported them
        std::vector<std::string> frames;          // what each frame's list shows
    };
    const TouchPhase B = TouchPhase::Began;
    const TouchPhase M = TouchPhase::Moved;
    const TouchPhase E = TouchPhase::Ended;
    const TouchPhase C = TouchPhase::Cancelled;
    // Each case pairs the events of a frame with the list shown after them. In the case of the
    // second finger's tap, the second frame brings a press and a lift of finger 1 and a move of
    // finger 0: the lift waits a frame behind its press, but the move shows at once, so holding
    // back is per finger.
    const Case cases[] = {
        {"a tap within one frame keeps its Began and lifts in the next",
         {{{0, B, 10}, {0, E, 10}}, {}, {}},
         {"0:began@10", "0:ended@10", ""}},
        {"a move in the press's frame leaves the start point where the press was",
         {{{0, B, 10}, {0, M, 20}}, {}, {{0, E, 90}}},
         {"0:began@10", "0:moved@20", "0:ended@90"}},
        {"moves in a row show as one move to the last place",
         {{{0, B, 10}}, {{0, M, 20}, {0, M, 30}, {0, M, 40}}, {}},
         {"0:began@10", "0:moved@40", "0:still@40"}},
        {"a move and a lift in one frame show as the lift at its place",
         {{{0, B, 10}}, {{0, M, 50}, {0, E, 60}}, {}},
         {"0:began@10", "0:ended@60", ""}},
        {"a press, a drag and a lift in one frame take three frames",
         {{{0, B, 10}, {0, M, 50}, {0, E, 60}}, {}, {}, {}},
         {"0:began@10", "0:ended@60", "", ""}},
        {"two fingers keep the order they went down and their own phases",
         {{{1, B, 10}, {0, B, 20}}, {{0, E, 25}, {1, M, 15}}, {}},
         {"1:began@10 0:began@20", "1:moved@15 0:ended@25", "1:still@15"}},
        {"a second finger's tap within one frame does not disturb the first",
         {{{0, B, 10}}, {{1, B, 70}, {1, E, 70}, {0, M, 30}}, {}, {}},
         {"0:began@10", "0:moved@30 1:began@70", "0:still@30 1:ended@70", "0:still@30"}},
        {"a lift and a new press of one finger in one frame are two contacts",
         {{{0, B, 10}}, {{0, E, 10}, {0, B, 80}}, {}},
         {"0:began@10", "0:ended@10", "0:began@80"}},
        {"a cancelled touch lifts like an end",
         {{{0, B, 10}}, {{0, C, 12}}, {}},
         {"0:began@10", "0:cancelled@12", ""}},
        {"moves and lifts of a finger never seen going down are dropped",
         {{{3, M, 10}, {3, E, 10}}, {}},
         {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new queue, because some end with a finger still down, which would show
        // up in the lists of the next case.
        TouchQueue queue;
        std::vector<std::string> shown;
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            if (frame < c.events.size()) {
                for (const Pushed& p : c.events[frame]) {
                    queue.Push(p.finger, p.phase, {p.x, 0.0f});
                }
            }
            queue.BeginFrame();
            shown.push_back(Show(queue.Touches()));
        }
        EXPECT_EQ(shown, c.frames);
    }
}

TEST(TouchQueueTest, ClearForgetsFingersAndWaitingEvents) {
    TouchQueue queue;
    queue.Push(0, TouchPhase::Began, {1.0f, 1.0f});
    // The press takes the next frame's list and this lift waits behind it. Without the Clear, the
    // second frame would show the lift, as in the table's first case, so an empty list means that
    // both the finger and the waiting event are gone.
    queue.Push(0, TouchPhase::Ended, {1.0f, 1.0f});
    queue.BeginFrame();
    queue.Clear();
    queue.BeginFrame();
    EXPECT_TRUE(queue.Touches().empty());
}

}  // namespace
}  // namespace telvanor
