#include "host/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace telvanor {
namespace {

constexpr double PERIOD = 1.0 / 60.0;

struct Event {
    double at;
    bool pressOrLift;  // else a mouse moving
};

struct Loop {
    std::vector<double> begun;  // the moments its turns began
    std::vector<double> drawn;  // of those, the turns that drew
};

// A loop that runs a turn whenever one is due, with events coming in at the given moments.
// A turn draws when `busy` (something moves on the screen all the time) or when it read a
// press or a lift. Its timer wakes it `early` before the turn is due, as a timeout in whole
// milliseconds does.
Loop RunLoop(const std::vector<Event>& events, double until, bool idle, bool busy,
             double early = 0.0) {
    FramePacer pacer(PERIOD);
    Loop loop;
    double now = 0.0;
    std::size_t next = 0;
    bool woken = false;
    while (now < until) {
        loop.begun.push_back(now);
        bool answer = false;
        while (next < events.size() && events[next].at <= now) {
            answer = answer || events[next].pressOrLift;  // read by this turn
            ++next;
        }
        const bool drew = busy || answer;
        if (drew) {
            loop.drawn.push_back(now);
        }
        pacer.Ran(now, idle, woken, drew);
        // Sleep until due, or until an event comes, then until it may run for it.
        double due = pacer.Due() - early;
        woken = next < events.size() && events[next].at < due;
        if (woken) {
            due = std::max(events[next].at, pacer.DueWithInput(events[next].pressOrLift));
        }
        now = due;
    }
    return loop;
}

double FirstAtOrAfter(const std::vector<double>& moments, double at) {
    return *std::lower_bound(moments.begin(), moments.end(), at);
}

double ShortestGap(const std::vector<double>& moments) {
    double shortest = 1.0e300;
    for (std::size_t i = 1; i < moments.size(); ++i) {
        shortest = std::min(shortest, moments[i] - moments[i - 1]);
    }
    return shortest;
}

std::vector<Event> Every(double step, double until, bool pressOrLift) {
    std::vector<Event> events;
    for (int i = 1; i * step <= until; ++i) {
        events.push_back({i * step, pressOrLift});
    }
    return events;
}

TEST(FramePacer, AnswersAPressAtOnceAndNeverDrawsFasterThanTheDisplay) {
    struct Case {
        std::string name;
        std::vector<Event> events;
        bool idle;
        bool busy;
        double answeredWithin;  // after the first event, a turn begins within this long
        std::size_t mostTurns;  // over the second
        std::size_t mostDrawn;
    };
    const Case cases[] = {
        {"a key on an idle screen is run at once", {{0.21, true}}, true, false, 0.0, 17, 1},
        {"a key while every frame draws waits for the display",
         {{0.21, true}},
         false,
         true,
         PERIOD,
         61,
         61},
        {"a key's lift a tenth of a second after its press",
         {{0.21, true}, {0.31, true}},
         true,
         false,
         0.0,
         18,
         2},
        {"a mouse moving on an idle screen", {{0.21, false}}, true, false, PERIOD, 17, 0},
        {"a mouse reporting 1,000 times a second", Every(0.001, 1.0, false), false, true, PERIOD,
         61, 61},
        {"presses 200 times a second on a screen that draws only what they change",
         Every(0.005, 1.0, true), true, false, 0.0, 201, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loop loop = RunLoop(c.events, 1.0, c.idle, c.busy);
        EXPECT_LE(FirstAtOrAfter(loop.begun, c.events.front().at) - c.events.front().at,
                  c.answeredWithin + 1e-9);
        EXPECT_LE(loop.begun.size(), c.mostTurns);
        EXPECT_LE(loop.drawn.size(), c.mostDrawn);
        EXPECT_GE(ShortestGap(loop.drawn), PERIOD - 1e-9) << "two pictures within a period";
    }
}

TEST(FramePacer, KeepsTheDisplaysCadenceOrTheIdlePace) {
    EXPECT_EQ(RunLoop({}, 1.0 - 1e-9, false, true).begun.size(), 60u);
    EXPECT_EQ(RunLoop({}, 1.0 - 1e-9, true, false).begun.size(), 15u);  // the idle loop's 15 Hz
    // A timer that wakes the loop up to a millisecond early is no event: the idle pace holds
    // (it once fell back to the display's, 60 turns a second on an idle screen).
    EXPECT_EQ(RunLoop({}, 1.0 - 0.02, true, false, 0.0009).begun.size(), 15u);
}

}  // namespace
}  // namespace telvanor
