/*
 * Checks that a cleanup held by a guard inside a sequence runs exactly once, whether the sequence
 * returns, runs it early, is stopped while waiting or loses its owner. The guard is a local of the
 * coroutine, so it lives in the coroutine's frame and goes away with it. A flag and a counter
 * outside the component show when and how often the cleanup ran.
 */
#include "platform/sequence_guard.h"

#include <gtest/gtest.h>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "runtime_fixture.h"

namespace telvanor {
namespace {

using testing::RuntimeTest;

// Raises a flag, waits, and lowers it again through a guard; `runs` counts the cleanups.
class Raiser : public Component {
  public:
    Raiser(bool& flag, int& runs) : flag_(&flag), runs_(&runs) {}

    Sequence RaiseFor(double seconds, bool lowerItself) {
        *flag_ = true;
        // The cleanup reaches the flag through `this`, so when the owner is destroyed it has to
        // run while the component still exists.
        auto lower = [this] {
            *flag_ = false;
            ++*runs_;
        };
        SequenceGuard guard(lower);
        co_await Wait(seconds);
        if (lowerItself) {
            guard.Run();
        }
        co_await Wait(seconds);
    }

  private:
    bool* flag_;
    int* runs_;
};

using SequenceGuardTest = RuntimeTest;

TEST_F(SequenceGuardTest, TheCleanupRunsOnceHoweverTheSequenceEnds) {
    enum class End { Returns, RunsItEarly, StoppedMidWait, OwnerDestroyed };
    for (End end : {End::Returns, End::RunsItEarly, End::StoppedMidWait, End::OwnerDestroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        bool flag = false;
        int runs = 0;
        GameObject& owner = scene.Create("owner");
        Raiser& r = owner.AddComponent<Raiser>(flag, runs);
        Frame();
        r.StartSequence(r.RaiseFor(0.25, end == End::RunsItEarly));
        EXPECT_TRUE(flag);
        Frames(4);  // 1/16 s into the first wait
        EXPECT_TRUE(flag);
        EXPECT_EQ(runs, 0);
        switch (end) {
            case End::Returns:
                // The two waits of 0.25 s end 16 and 32 frames after the start; with the 4 already
                // run, 36 frames are past both.
                Frames(32);
                break;
            case End::RunsItEarly:
                Frames(16);
                EXPECT_FALSE(flag);  // lowered in the step after the first wait
                EXPECT_EQ(runs, 1);
                Frames(16);
                break;
            case End::StoppedMidWait:
                r.StopAllSequences();
                break;
            case End::OwnerDestroyed:
                scene.Destroy(owner);
                Frame();
                break;
        }
        EXPECT_FALSE(flag);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(runtime.Sequences().WaitingCount(), 0u);
    }
}

}  // namespace
}  // namespace telvanor
