#include "host/frame_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvanor {
namespace {

constexpr double PERIOD = 1.0 / 60.0;

// A loop that runs a frame whenever one is due, with events coming in at the given moments:
// the moments its frames begin. Its timer wakes it `early` before the frame is due, as a
// timeout in whole milliseconds does.
std::vector<double> FramesBegun(const std::vector<double>& events, double until, bool idle,
                                double early = 0.0) {
    FramePacer pacer(PERIOD);
    std::vector<double> begun;
    double now = 0.0;
    std::size_t next = 0;
    bool woken = false;
    while (now < until) {
        begun.push_back(now);
        pacer.Ran(now, idle, woken);
        // Sleep until due, or until an event comes, then until it may run for it.
        double due = pacer.Due() - early;
        while (next < events.size() && events[next] <= now) {
            ++next;  // came in during the frame: already read by it
        }
        woken = next < events.size() && events[next] < due;
        if (woken) {
            due = std::max(events[next], pacer.DueWithInput());
        }
        now = due;
    }
    return begun;
}

TEST(FramePacer, InputIsAnsweredByTheNextDisplayFrameAndNeverRaisesTheRate) {
    // An idle screen: frames at the idle pace; a key comes between two of them.
    {
        const std::vector<double> begun = FramesBegun({0.2}, 0.5, true);
        std::size_t answer = 0;
        while (begun[answer] < 0.2) {
            ++answer;
        }
        EXPECT_LE(begun[answer] - 0.2, PERIOD) << "the key waited for the idle pace";
    }
    // A mouse reporting 1,000 times a second for a second: never more than the display's frames.
    {
        std::vector<double> events;
        for (int i = 1; i <= 1000; ++i) {
            events.push_back(i / 1000.0);
        }
        const std::vector<double> begun = FramesBegun(events, 1.0, false);
        EXPECT_LE(begun.size(), 61u);
        EXPECT_GE(begun.size(), 59u);
        for (std::size_t i = 1; i < begun.size(); ++i) {
            EXPECT_GE(begun[i] - begun[i - 1], PERIOD - 1e-9) << "frame " << i;
        }
    }
    // Without events the loop keeps the display's cadence.
    EXPECT_EQ(FramesBegun({}, 1.0 - 1e-9, false).size(), 60u);
    EXPECT_EQ(FramesBegun({}, 1.0 - 1e-9, true).size(), 15u);  // the idle loop's 15 Hz
    // A timer that wakes the loop up to a millisecond early is no event: the idle pace holds
    // (it once fell back to the display's, 60 turns a second on an idle screen).
    EXPECT_EQ(FramesBegun({}, 1.0 - 0.02, true, 0.0009).size(), 15u);
}

}  // namespace
}  // namespace telvanor
