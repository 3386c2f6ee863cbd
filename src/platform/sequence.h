#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace telvanor {

class Component;
class GameClock;
class SequenceScheduler;

// Where the coroutine frames of sequences live: a frame that ends is kept, by its size, and
// given to the next sequence of that size, so the sequences a game starts again and again
// (a fan's turns, the tutorial hand's strokes) allocate nothing once it has run a while.
// Under AddressSanitizer a kept frame is poisoned, so a use after the end or a second free
// is still reported.
struct SequenceFrames {
    static void* Allocate(std::size_t size);
    static void Free(void* frame, std::size_t size) noexcept;
};

// A long action of a component, written as a C++20 coroutine returning Sequence:
//
//     Sequence SwipeController::MoveUp() {
//         ...first step...
//         co_await Wait(d);
//         ...second step...
//     }
//
// Start it with Component::StartSequence(MoveUp()): the first step runs inside that call;
// each later step runs in a later frame, after that frame's ticks, once its wait has
// ended. A wait of zero or fewer seconds ends in the next frame. A Sequence object that is
// never started does nothing.
//
// Two patterns g++ 12 miscompiles (double free, use-after-free): a capturing lambda
// temporary inside a co_await expression, and co_await inside ?:. Name the lambda first and
// use if/else.
class Sequence {
  public:
    struct promise_type {
        SequenceScheduler* scheduler = nullptr;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return SequenceFrames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            SequenceFrames::Free(frame, size);
        }

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // Hands the coroutine over to its new owner (the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    explicit Sequence(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Awaitable: `co_await Wait(seconds)` ends the step; the next step runs in the first later
// frame at which the seconds have passed.
struct Wait {
    explicit Wait(double waitSeconds) : seconds(waitSeconds) {}
    double seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const;
    void await_resume() const noexcept {}
};

// Awaitable: `co_await NextFrame()` ends the step; the next one runs in the next frame.
inline Wait NextFrame() {
    return Wait(0.0);
}

// Runs the sequences of every component: starts them, resumes the due ones once per frame,
// and stops those of a component on request. It owns each coroutine frame from its start
// until it ends or is stopped.
class SequenceScheduler {
  public:
    explicit SequenceScheduler(const GameClock& clock) : clock_(&clock) {}
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    void Start(Sequence sequence, const Component* owner);
    void StopAllOf(const Component* owner);
    // Runs the next step of every sequence whose wait has ended (once per frame).
    void RunDueSteps();

    // Sequences started and not yet ended, between frames.
    std::size_t WaitingCount() const;

  private:
    friend struct Wait;
    struct Entry {
        Sequence::Handle handle;
        const Component* owner;
        double waitStart;
        double waitSeconds;
        std::uint64_t earliestFrame;
    };

    void Suspend(Sequence::Handle handle, double seconds);
    void Resume(Sequence::Handle handle, const Component* owner);
    bool IsDue(const Entry& entry) const;
    // A time before which the entry cannot be due: its wait's end, less a margin for the
    // rounding of IsDue's subtraction.
    static double DueBound(const Entry& entry);
    bool IsCurrent(Sequence::Handle handle) const;

    const GameClock* clock_;
    std::vector<Entry> waiting_;
    std::vector<Entry> running_;  // the entries being worked through by RunDueSteps
    // No waiting entry is due before this time, so a frame before it has nothing to run (and
    // a pass over the entries would leave them as they are).
    double noneDueBefore_ = 0.0;
    // The sequence whose step is running now, with its owner, and whether it was stopped
    // during that step: then it is destroyed as soon as the step ends.
    struct Current {
        Sequence::Handle handle;
        const Component* owner = nullptr;
        bool stopped = false;
    };
    std::vector<Current> current_;
};

}  // namespace telvanor
