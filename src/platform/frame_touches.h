#pragma once

#include <glm/vec2.hpp>
#include <span>
#include <vector>

#include "platform/input.h"

namespace telvanor {

// The touch list a frontend builds for the input port from its windowing system's events,
// frame by frame: fingers go down, move and lift; at the start of the next frame lifted
// fingers leave and held ones become stationary. Positions are already in the port's pixels
// (from the view's bottom-left corner, y up). Every frontend feeds its own events through
// one of these, so only the event plumbing differs between them.
//
// A finger's first frame always shows it going down where it went down: a move or a lift
// that comes in the same frame (a slow frame, a quick tap) is held over to the next frame, so
// the game never loses the press nor measures a swipe from the wrong place.
class FrameTouches {
  public:
    // A finger that lifted this frame, with where it went down.
    struct Lift {
        Touch touch;
        glm::vec2 start;
    };

    std::span<const Touch> Touches() const { return touches_; }
    // Starts a frame: lifted fingers leave, held ones become stationary, and a quick swipe
    // queued last frame lifts at its far end.
    void BeginFrame();
    // A finger went down (Began), moved (Moved) or lifted (Ended, Cancelled) at `position`.
    // A move or lift of a finger never seen going down is ignored; one in the frame the
    // finger went down comes in the next frame.
    void Put(int fingerId, TouchPhase phase, glm::vec2 position);
    // A quick swipe, as an arrow key makes: a finger that goes down at `from` and lifts at
    // `to` in the next frame.
    void QueueSwipe(int fingerId, glm::vec2 from, glm::vec2 to);
    // The fingers that lifted (not cancelled) this frame, quick swipes left out.
    std::vector<Lift> LiftedThisFrame() const;

  private:
    // What a finger did after going down in the same frame, shown the next frame.
    struct Held {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
    };

    std::vector<Touch> touches_;
    std::vector<glm::vec2> starts_;  // where each finger of touches_ went down
    std::vector<Held> held_;
    std::vector<int> swipeFingers_;  // fingers that are queued swipes, not the player's
};

}  // namespace telvanor
