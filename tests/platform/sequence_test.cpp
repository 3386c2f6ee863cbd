/*
 * Checks when the steps of a sequence run: the first inside the call that starts it, each later
 * one in the frame in which its wait ends, after that frame's ticks. A recording component writes
 * ticks and steps with their times into a log, and the tests step the runtime and compare the log
 * with what they expect. Further tests cover how sequences end: by being stopped, by the loss of
 * their object or by an exception. A waiting count of zero then shows that nothing is left
 * suspended.
 */
#include "platform/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

// Writes down what happens and when, so a test can read the order of events.
struct Log {
    std::vector<std::string> lines;
    void Add(const std::string& what, double time) {
        // The text has six decimals, enough to show 1/64 s in full (0.015625), and the tests build
        // their expected lines with the same conversion.
        lines.push_back(what + "@" + std::to_string(time));
    }
};

class Recorder : public Component {
  public:
    explicit Recorder(Log& log) : log_(&log) {}
    void Tick() override { log_->Add("tick", GetRuntime().Clock().Time()); }

    // The waits are taken by value because the body goes on after the starting call has returned:
    // the copy lives in the coroutine's frame, while a reference to a list written in the call
    // would dangle.
    Sequence Steps(std::vector<double> waits) {
        log_->Add("step0", Now());
        for (std::size_t i = 0; i < waits.size(); ++i) {
            co_await Wait(waits[i]);
            log_->Add("step" + std::to_string(i + 1), Now());
        }
    }
    Sequence StopsItself() {
        log_->Add("before", Now());
        StopAllSequences();
        log_->Add("after", Now());  // the current step still runs to its end
        co_await Wait(0);
        log_->Add("never", Now());
    }
    Sequence StartsAnotherInItsSecondStep() {
        co_await Wait(0);
        log_->Add("outer1", Now());
        StartSequence(Steps({0.0}));
    }

  private:
    double Now() const { return GetRuntime().Clock().Time(); }
    Log* log_;
};

class SequenceTest : public RuntimeTest {
  protected:
    Log log;
    Recorder& recorder = scene.Create("r").AddComponent<Recorder>(log);

    int CountOf(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : log.lines) {
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartingCall) {
    Frame();
    log.lines.clear();
    recorder.StartSequence(recorder.Steps({}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].substr(0, 5), "step0");
    EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
}

TEST_F(SequenceTest, LaterStepsRunAfterTheTicksOfTheFrameInWhichTheWaitEnds) {
    Frame();  // t = 0
    log.lines.clear();
    recorder.StartSequence(recorder.Steps({0.125, 0.0, -1.0}));
    Frames(9);  // t = 1/64 .. 9/64
    // Twelve lines are expected: step0 and nine ticks, with step1 right after the tick of frame 8
    // and step2 right after that of frame 9.
    std::vector<std::string> expected = {"step0@0.000000"};
    for (int f = 1; f <= 9; ++f) {
        const std::string at = std::to_string(f / 64.0);
        expected.push_back("tick@" + at);
        if (f == 8) {
            expected.push_back("step1@" + at);  // 0.125 s exactly: frame 8
        }
        if (f == 9) {
            expected.push_back("step2@" + at);  // wait 0: the next frame
        }
    }
    EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + expected.size()),
              expected);
    Frame();
    EXPECT_EQ(log.lines.back(), "step3@" + std::to_string(10 / 64.0));  // negative: next frame
}

TEST_F(SequenceTest, WaitsCountFramesExactlyAtSixtyFramesPerSecond) {
    // Frame times are now rounded multiples of 1/60 s, so a strict comparison with the due time
    // could end a wait one frame late: 2 * 0.05f is slightly more than 0.1, yet must end on frame
    // 6. A wait of 0.2604 s is about 15.6 frames and so takes 16.
    step = 1.0 / 60.0;
    struct Case {
        double wait;
        int frames;
    };
    // Float durations such as 2 x 0.05f are not exact; they still end on the frame a player
    // would expect.
    for (Case c : {Case{0.1, 6}, Case{2 * 0.05f, 6}, Case{0.05f, 3}, Case{1.0, 60},
                   Case{0.26040000f, 16}, Case{0.0, 1}}) {
        Frame();
        log.lines.clear();
        recorder.StartSequence(recorder.Steps({c.wait}));
        int n = 0;
        while (CountOf("step1") == 0 && n < 1000) {
            Frame();
            ++n;
        }
        EXPECT_EQ(n, c.frames) << "wait " << c.wait;
    }
}

TEST_F(SequenceTest, StopAllEndsEveryWaitingSequenceOfTheComponentOnly) {
    Log otherLog;
    Recorder& other = scene.Create("other").AddComponent<Recorder>(otherLog);
    Frame();
    recorder.StartSequence(recorder.Steps({0.0, 0.0}));
    recorder.StartSequence(recorder.Steps({0.0}));
    other.StartSequence(other.Steps({0.0}));
    recorder.StopAllSequences();
    Frames(3);
    EXPECT_EQ(CountOf("step1"), 0);
    EXPECT_EQ(std::count_if(otherLog.lines.begin(), otherLog.lines.end(),
                            [](const std::string& l) { return l.rfind("step1", 0) == 0; }),
              1);
    EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
}

TEST_F(SequenceTest, AStepThatStopsItsOwnerFinishesThenEnds) {
    Frame();
    // The stop comes in the first step, inside this call, when the sequence is running and not yet
    // waiting; it must still take effect at the next wait.
    recorder.StartSequence(recorder.StopsItself());
    Frames(2);
    EXPECT_EQ(CountOf("before"), 1);
    EXPECT_EQ(CountOf("after"), 1);
    EXPECT_EQ(CountOf("never"), 0);
    EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
}

TEST_F(SequenceTest, ASequenceStartedByAStepTakesItsNextStepInALaterFrame) {
    Frame();
    recorder.StartSequence(recorder.StartsAnotherInItsSecondStep());
    Frame();  // the outer step starts the inner one, whose wait of 0 must outlast this frame
    EXPECT_EQ(CountOf("outer1"), 1);
    EXPECT_EQ(CountOf("step0"), 1);
    EXPECT_EQ(CountOf("step1"), 0);
    Frame();
    EXPECT_EQ(CountOf("step1"), 1);
}

TEST_F(SequenceTest, SequencesDieWithTheirComponentsObject) {
    Frame();
    recorder.StartSequence(recorder.Steps({0.0, 0.0, 0.0}));
    // The log belongs to the fixture, so it can still be read once the recorder is gone.
    scene.Destroy(recorder.Object());
    Frames(4);
    EXPECT_EQ(CountOf("step1"), 1);  // the frame of the destroy still runs its steps
    EXPECT_EQ(CountOf("step2"), 0);
    EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
}

class Thrower : public Component {
  public:
    Sequence Fails() {
        // The wait moves the throw out of the starting call and into a later frame, where RunFrame
        // has to pass it on.
        co_await NextFrame();
        throw std::runtime_error("write failed");
    }
};

TEST_F(SequenceTest, AnErrorInAStepReachesTheFrameLoop) {
    Thrower& thrower = scene.Create("t").AddComponent<Thrower>();
    Frame();
    thrower.StartSequence(thrower.Fails());
    EXPECT_THROW(Frame(), std::runtime_error);
    EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
}

}  // namespace
}  // namespace telvanor
