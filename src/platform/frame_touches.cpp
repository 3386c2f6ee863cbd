#include "platform/frame_touches.h"

#include <algorithm>

namespace telvanor {

void FrameTouches::BeginFrame() {
    std::vector<Touch> next;
    std::vector<glm::vec2> starts;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        const Touch& touch = touches_[i];
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            swipeFingers_.erase(
                std::remove(swipeFingers_.begin(), swipeFingers_.end(), touch.fingerId),
                swipeFingers_.end());
            continue;
        }
        Touch still = touch;
        still.phase = TouchPhase::Stationary;
        next.push_back(still);
        starts.push_back(starts_[i]);
    }
    touches_ = std::move(next);
    starts_ = std::move(starts);
    const std::vector<PendingSwipe> lifting = std::move(pendingSwipes_);
    pendingSwipes_.clear();
    for (const PendingSwipe& swipe : lifting) {
        Put(swipe.fingerId, TouchPhase::Ended, swipe.end);
    }
}

void FrameTouches::Put(int fingerId, TouchPhase phase, glm::vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end()) {
        if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
            return;  // a finger we never saw go down
        }
        touches_.push_back({fingerId, phase, position});
        starts_.push_back(position);
        return;
    }
    // Began and Ended in one frame: keep the Began visible by lifting the finger next frame
    // would be better, but a tap that short is still a tap at one place.
    if (it->phase == TouchPhase::Began && phase == TouchPhase::Moved) {
        it->position = position;
        return;
    }
    it->phase = phase;
    it->position = position;
}

void FrameTouches::QueueSwipe(int fingerId, glm::vec2 from, glm::vec2 to) {
    Put(fingerId, TouchPhase::Began, from);
    pendingSwipes_.push_back({fingerId, to});
    swipeFingers_.push_back(fingerId);
}

std::vector<FrameTouches::Lift> FrameTouches::LiftedThisFrame() const {
    std::vector<Lift> lifted;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        const Touch& touch = touches_[i];
        const bool swipe = std::find(swipeFingers_.begin(), swipeFingers_.end(), touch.fingerId) !=
                           swipeFingers_.end();
        if (touch.phase == TouchPhase::Ended && !swipe) {
            lifted.push_back({touch, starts_[i]});
        }
    }
    return lifted;
}

}  // namespace telvanor
