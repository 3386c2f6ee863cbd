#pragma once

#include <SDL.h>

#include "host/view_input.h"

namespace telvanor {

// The player's touches gathered from SDL's events (ViewInput): fingers on a touch screen, the
// left mouse button held as one finger, and the arrow keys as quick swipes, in window
// coordinates, with the drawable pixels per window coordinate as the view's pixels per unit.
class SdlInput final : public ViewInput {
  public:
    void HandleEvent(const SDL_Event& event);

  private:
    // A finger's position, which SDL gives as fractions of the window.
    void PutNormalised(int fingerId, TouchPhase phase, float x, float y);
};

}  // namespace telvanor
