#include "host/frame_pacer.h"

#include <algorithm>

#include "host/presenting.h"

namespace telvanor {

void FramePacer::Ran(double began, bool idle, bool woken, bool drew) {
    const double pace = idle ? std::max(period_, 1.0 / Presenting::IDLE_LOOP_FPS) : period_;
    if (woken && began < due_) {
        // Woken before its time (input, a minimise, a restore): the next keeps its time unless
        // the pace has quickened, and comes no sooner than a display period after this one, so
        // an event between two idle frames leaves no gap of nearly two paces.
        due_ = std::max(std::min(due_, began + pace), began + period_);
    } else {
        // On time or late: the cadence goes on, catching up.
        due_ = std::max(due_ + pace, began);
    }
    began_ = began;
    if (drew) {
        drawnAt_ = began;
    }
}

void FramePacer::Restart(double now) {
    due_ = now;
}

double FramePacer::DueWithInput(bool pressOrLift) const {
    return std::min(due_, (pressOrLift ? drawnAt_ : began_) + period_);
}

}  // namespace telvanor
