#pragma once

#include <utility>

namespace telvanor {

// Undoes what a sequence switched on, however the sequence ends. Declared as a local of the
// coroutine, right after the step that raised the flag or switched the thing off:
//
//     Sequence SwipeController::Move(Direction direction) {
//         isMoving = true;
//         SequenceGuard moving([] { isMoving = false; });
//         ...
//     }
//
// Its cleanup runs once: when the sequence returns, when its owner stops it in the middle of
// a wait, and when its owner's object is destroyed or the scene closes (the scene stops the
// sequences before any component goes, so the cleanup still finds its owner and the scene's
// objects whole). A sequence that undoes the thing itself at the right moment calls Run there,
// so the end of the sequence does not undo it a second time. The cleanup must not throw.
template <class Cleanup>
class SequenceGuard {
  public:
    explicit SequenceGuard(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    SequenceGuard(const SequenceGuard&) = delete;
    SequenceGuard& operator=(const SequenceGuard&) = delete;
    ~SequenceGuard() { Run(); }

    // Runs the cleanup now, if it has not run yet.
    void Run() noexcept {
        if (armed_) {
            armed_ = false;
            cleanup_();
        }
    }

  private:
    Cleanup cleanup_;
    bool armed_ = true;
};

}  // namespace telvanor
