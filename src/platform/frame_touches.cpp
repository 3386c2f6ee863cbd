/*
 * Builds one frame's touch list from finger events that may arrive several at a time. Put changes
 * the current frame or parks an event in held_, and BeginFrame ages the list and replays what was
 * parked. touches_ and starts_ run in parallel, so an entry joins or leaves both together.
 */
#include "platform/frame_touches.h"

#include <algorithm>

namespace telvanor {

void FrameTouches::BeginFrame() {
    std::vector<Touch> next;
    std::vector<glm::vec2> starts;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        const Touch& touch = touches_[i];
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            // The mark goes only when the finger leaves, so the swipe's lift frame still counts as
            // a swipe.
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
    // The replay walks its own list because Put may park events again. After Began, Moved and
    // Ended were held, Began shows now and the other two merge into one held Ended for the next
    // frame.
    const std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& later : held) {
        Put(later.fingerId, later.phase, later.position);
    }
}

void FrameTouches::Put(int fingerId, TouchPhase phase, glm::vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end()) {
        if (phase != TouchPhase::Began) {
            return;  // a finger we never saw go down
        }
        touches_.push_back({fingerId, phase, position});
        starts_.push_back(position);
        return;
    }
    // The lift must stay visible for this frame, so events after it wait in order, and the new
    // Began takes a fresh start position when replayed.
    if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled) {
        held_.push_back({fingerId, phase, position});  // down again after this frame's lift
        return;
    }
    if (it->phase == TouchPhase::Began) {
        // Down this frame: what it does next shows next frame; a later event replaces a held
        // move, and a lift stays a lift.
        auto held = std::find_if(held_.begin(), held_.end(),
                                 [fingerId](const Held& h) { return h.fingerId == fingerId; });
        if (held == held_.end()) {
            held_.push_back({fingerId, phase, position});
        } else if (held->phase == TouchPhase::Moved) {
            *held = {fingerId, phase, position};
        }
        return;
    }
    it->phase = phase;
    it->position = position;
}

// Ended finds the finger still in Began, so Put holds it until the next BeginFrame.
void FrameTouches::QueueSwipe(int fingerId, glm::vec2 from, glm::vec2 to) {
    Put(fingerId, TouchPhase::Began, from);
    Put(fingerId, TouchPhase::Ended, to);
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
