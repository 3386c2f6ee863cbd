/*
 * Runs component coroutines step by step against the game clock and recycles the memory of their
 * frames. Start resumes a sequence at once; when a step reaches a Wait, Suspend files it in
 * waiting_, and RunDueSteps resumes it once both its time and its frame have come. Steps run
 * through Resume, which destroys the frame if the sequence has ended or was stopped meanwhile.
 * current_ is a stack, because a step may start another sequence. Frame memory is kept per thread
 * and size class.
 */
#include "platform/sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/game_clock.h"

#if defined(__SANITIZE_ADDRESS__)
#define TELVANOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVANOR_ASAN 1
#endif
#endif
#ifdef TELVANOR_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace telvanor {

namespace {

// Frames are kept in size classes of 64 bytes up to 4 KiB; bigger ones come and go.
constexpr std::size_t FRAME_GRAIN = 64;
// Class numbers run from 0 to 63, so the largest kept frame has 63 * 64 = 4032 bytes; bigger ones
// go straight to operator new and delete.
constexpr std::size_t KEPT_CLASSES = 64;

void Poison([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t bytes) {
#ifdef TELVANOR_ASAN
    ASAN_POISON_MEMORY_REGION(frame, bytes);
#endif
}

void Unpoison([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t bytes) {
#ifdef TELVANOR_ASAN
    ASAN_UNPOISON_MEMORY_REGION(frame, bytes);
#endif
}

// One list of kept frames per size class and thread; the frames go back to the system as
// the thread ends. The lists live outside the frames: LeakSanitizer does not look inside
// poisoned memory, so a list threaded through the frames would read as leaked.
class FrameKeeper {
  public:
    FrameKeeper() = default;
    FrameKeeper(const FrameKeeper&) = delete;
    FrameKeeper& operator=(const FrameKeeper&) = delete;
    ~FrameKeeper() {
        for (std::size_t c = 0; c < KEPT_CLASSES; ++c) {
            while (void* frame = Take(c)) {
                ::operator delete(frame);
            }
        }
    }

    // Rounds up: 200 bytes give (200 + 63) / 64 = 4, a block of 256 bytes.
    static std::size_t ClassOf(std::size_t size) { return (size + FRAME_GRAIN - 1) / FRAME_GRAIN; }
    static std::size_t BytesOf(std::size_t sizeClass) { return sizeClass * FRAME_GRAIN; }

    void* Take(std::size_t sizeClass) {
        std::vector<void*>& kept = kept_[sizeClass];
        if (kept.empty()) {
            return nullptr;
        }
        void* frame = kept.back();
        kept.pop_back();
        Unpoison(frame, BytesOf(sizeClass));
        return frame;
    }

    void Keep(void* frame, std::size_t sizeClass) {
#ifdef TELVANOR_ASAN
        if (__asan_address_is_poisoned(frame) != 0) {
            std::fputs("a sequence's frame was freed twice\n", stderr);
            std::abort();
        }
#endif
        kept_[sizeClass].push_back(frame);
        Poison(frame, BytesOf(sizeClass));
    }

  private:
    std::vector<void*> kept_[KEPT_CLASSES];
};

FrameKeeper& Keeper() {
    thread_local FrameKeeper keeper;
    return keeper;
}

}  // namespace

void* SequenceFrames::Allocate(std::size_t size) {
    const std::size_t sizeClass = FrameKeeper::ClassOf(size);
    if (sizeClass >= KEPT_CLASSES) {
        return ::operator new(size);
    }
    if (void* frame = Keeper().Take(sizeClass)) {
        return frame;
    }
    // Takes the full class size rather than the requested one, so the block fits any later frame
    // of its class.
    return ::operator new(FrameKeeper::BytesOf(sizeClass));
}

void SequenceFrames::Free(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FrameKeeper::ClassOf(size);
    if (sizeClass >= KEPT_CLASSES) {
        ::operator delete(frame);
        return;
    }
    Keeper().Keep(frame, sizeClass);
}

void Wait::await_suspend(Sequence::Handle handle) const {
    handle.promise().scheduler->Suspend(handle, seconds);
}

SequenceScheduler::~SequenceScheduler() {
    for (Entry& entry : waiting_) {
        // Destroying a suspended frame runs the destructors of its live locals, SequenceGuard
        // cleanups among them.
        entry.handle.destroy();
    }
}

void SequenceScheduler::Start(Sequence sequence, const Component* owner) {
    Sequence::Handle handle = sequence.Release();
    if (!handle) {
        return;
    }
    // Set before the first step runs, since that step may already reach a Wait, which finds the
    // scheduler through the promise.
    handle.promise().scheduler = this;
    Resume(handle, owner);
}

void SequenceScheduler::Resume(Sequence::Handle handle, const Component* owner) {
    current_.push_back({handle, owner, false});
    handle.resume();
    // Read after the step, because StopAllOf may have set stopped meanwhile and nested starts may
    // have moved the vector's storage.
    const Current finished = current_.back();
    current_.pop_back();

    if (handle.done()) {
        // The promise lives in the frame, so the error is taken out before destroy frees it.
        std::exception_ptr error = handle.promise().error;
        handle.destroy();
        if (error) {
            std::rethrow_exception(error);
        }
        return;
    }
    if (finished.stopped) {
        // Suspend left it in waiting_; the owner asked for it to end.
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const Entry& e) { return e.handle == handle; });
        if (it != waiting_.end()) {
            waiting_.erase(it);
        }
        handle.destroy();
    }
}

void SequenceScheduler::Suspend(Sequence::Handle handle, double seconds) {
    const Component* owner = nullptr;
    for (auto it = current_.rbegin(); it != current_.rend(); ++it) {
        if (it->handle == handle) {
            owner = it->owner;
            break;
        }
    }
    // The frame limit keeps a wait of 0 from ending at once: suspended in frame 10, it resumes in
    // frame 11 at the earliest.
    waiting_.push_back({handle, owner, clock_->Time(), seconds, clock_->Frame() + 1});
    noneDueBefore_ = std::min(noneDueBefore_, DueBound(waiting_.back()));
}

// Has to err on the early side: too early costs a pass that finds nothing, too late would hold
// back a due step. For a wait begun at time 100 the margin is 1e-6 + 1e-10.
double SequenceScheduler::DueBound(const Entry& entry) {
    const double margin = 1e-6 + std::abs(entry.waitStart) * 1e-12;
    return entry.waitStart + (entry.waitSeconds - TIME_EPSILON) - margin;
}

bool SequenceScheduler::IsDue(const Entry& entry) const {
    if (clock_->Frame() < entry.earliestFrame) {
        return false;
    }
    return clock_->Time() - entry.waitStart >= entry.waitSeconds - TIME_EPSILON;
}

void SequenceScheduler::RunDueSteps() {
    if (waiting_.empty() || clock_->Time() < noneDueBefore_) {
        return;
    }
    // Steps that suspend or start sequences append to waiting_, so the swap keeps running_ from
    // growing while it is walked, and new entries are left for a later pass.
    running_.swap(waiting_);
    noneDueBefore_ = INFINITY;  // lowered again by every entry that waits on
    for (std::size_t i = 0; i < running_.size(); ++i) {
        Entry entry = running_[i];
        if (!entry.handle) {
            continue;  // stopped earlier in this pass
        }
        // With the slot emptied, StopAllOf can no longer reach this sequence through running_
        // while its step runs.
        running_[i].handle = {};
        if (!IsDue(entry)) {
            waiting_.push_back(entry);
            noneDueBefore_ = std::min(noneDueBefore_, DueBound(entry));
            continue;
        }
        Resume(entry.handle, entry.owner);
    }
    running_.clear();
}

// A sequence can't be destroyed in the middle of its own step, so a running one is only flagged
// and Resume ends it. Slots in running_ are emptied but not erased, as RunDueSteps indexes into
// it. noneDueBefore_ keeps its value, which can at worst be too early.
void SequenceScheduler::StopAllOf(const Component* owner) {
    for (Current& c : current_) {
        if (c.owner == owner) {
            c.stopped = true;
        }
    }
    auto stop = [&](std::vector<Entry>& entries) {
        for (Entry& entry : entries) {
            if (entry.handle && entry.owner == owner && !IsCurrent(entry.handle)) {
                entry.handle.destroy();
                entry.handle = {};
            }
        }
    };
    stop(running_);
    stop(waiting_);
    std::erase_if(waiting_, [](const Entry& e) { return !e.handle; });
}

bool SequenceScheduler::IsCurrent(Sequence::Handle handle) const {
    return std::any_of(current_.begin(), current_.end(),
                       [&](const Current& c) { return c.handle == handle; });
}

// Called during a pass, this leaves out the entries of running_ not reached yet.
std::size_t SequenceScheduler::WaitingCount() const {
    std::size_t count = 0;
    for (const Entry& e : waiting_) {
        count += e.handle ? 1 : 0;
    }
    return count;
}

}  // namespace telvanor
