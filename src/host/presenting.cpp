/*
 * Decides whether to draw by comparing two fingerprints of a frame, without and with the idle
 * motion, to those of the last one shown.
 */
#include "host/presenting.h"

#include <algorithm>

namespace telvanor {

bool Presenting::ShouldShow(const render::Frame& frame, double time) {
    const std::uint64_t still = render::Fingerprint(frame, false);
    const std::uint64_t ambient = render::Fingerprint(frame, true);
    const bool changed = !shown_ || still != still_;
    if (changed) {
        lastChange_ = time;
    }
    const bool show =
        changed || (ambient != ambient_ && (!Idle(time) || time - drawnAt_ >= 1.0 / IDLE_FPS));
    // A refused frame leaves the prints alone, so its change still counts later: when idle, fans
    // refused 0.1 s after a drawing pass at 0.25 s.
    if (show) {
        shown_ = true;
        still_ = still;
        ambient_ = ambient;
        drawnAt_ = time;
    }
    return show;
}

bool Presenting::ShowsSomethingNew(const render::Frame& frame) const {
    return !shown_ || render::Fingerprint(frame, false) != still_;
}

bool Presenting::Idle(double time) const {
    return time - std::max(lastInput_, lastChange_) >= IDLE_AFTER_SECONDS;
}

}  // namespace telvanor
