#pragma once

#include <vector>

#include "platform/input.h"

namespace telvanor {

// The frontends' touch events, turned into one touch list per frame that the game's readers
// can trust. A device reports events as they come, and several of one finger can fall into
// one frame: a quick tap goes down and up, a drag goes down and moves. Read as the last event
// only, a tap would lose its Began (and the swipe reader would measure it from the previous
// touch's start) and a drag would lose its starting point. So each finger shows at most one
// phase a frame, in the order the events came: a Began stands alone in its frame and what
// followed it waits for the next one; moves in a row show as one move to the last place; a
// move followed by a lift shows as the lift at its place.
//
// Fingers that stay down show as Stationary at their last place. The list keeps the fingers
// in the order they went down.
class TouchQueue {
  public:
    // An event as the device reported it, in the order it came.
    void Push(int fingerId, TouchPhase phase, glm::vec2 position);
    // Makes the coming frame's touch list from the events so far.
    void BeginFrame();
    std::span<const Touch> Touches() const { return touches_; }
    // Forgets every finger and waiting event (the window lost focus, say).
    void Clear();

  private:
    struct Event {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
    };
    Touch* Find(int fingerId);

    std::vector<Touch> touches_;
    std::vector<Event> waiting_;
    std::vector<Event> later_;
    std::vector<int> settled_;  // fingers whose phase this frame is decided
};

}  // namespace telvanor
