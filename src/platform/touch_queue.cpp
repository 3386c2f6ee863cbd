#include "platform/touch_queue.h"

#include <algorithm>

namespace telvanor {

namespace {

bool Lifts(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

}  // namespace

void TouchQueue::Push(int fingerId, TouchPhase phase, glm::vec2 position) {
    waiting_.push_back({fingerId, phase, position});
}

Touch* TouchQueue::Find(int fingerId) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches_.end() ? nullptr : &*it;
}

void TouchQueue::BeginFrame() {
    // Fingers that lifted last frame leave; the others hold still until an event moves them.
    std::erase_if(touches_, [](const Touch& t) { return Lifts(t.phase); });
    for (Touch& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
    }
    // Fingers that already showed a Began or a lift this frame: their later events wait.
    later_.clear();
    std::vector<int>& settled = settled_;
    settled.clear();
    for (const Event& event : waiting_) {
        if (std::find(settled.begin(), settled.end(), event.fingerId) != settled.end()) {
            later_.push_back(event);
            continue;
        }
        Touch* touch = Find(event.fingerId);
        if (event.phase == TouchPhase::Began) {
            if (touch != nullptr) {
                // A finger that goes down again without having lifted: the first contact ends
                // here, and the new one begins next frame.
                touch->phase = TouchPhase::Ended;
                settled.push_back(event.fingerId);
                later_.push_back(event);
                continue;
            }
            touches_.push_back({event.fingerId, TouchPhase::Began, event.position});
            settled.push_back(event.fingerId);
            continue;
        }
        if (touch == nullptr) {
            continue;  // a finger never seen going down
        }
        if (event.phase == TouchPhase::Stationary) {
            continue;
        }
        touch->phase = event.phase;
        touch->position = event.position;
        if (Lifts(event.phase)) {
            settled.push_back(event.fingerId);
        }
    }
    waiting_.swap(later_);
}

void TouchQueue::Clear() {
    touches_.clear();
    waiting_.clear();
}

}  // namespace telvanor
