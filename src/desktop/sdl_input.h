#pragma once

#include <SDL.h>

#include <vector>

#include "platform/frame_touches.h"
#include "platform/input.h"

namespace telvanor {

// The player's touches as the game reads them, gathered from SDL's events: fingers on a
// touch screen, the left mouse button held as one finger, and the arrow keys as quick swipes
// (a finger that goes down in the middle of the view and lifts a third of its width away a
// frame later). Positions are pixels of the letterboxed 9:16 view, from its bottom-left
// corner, y up.
class SdlInput final : public Input {
  public:
    std::span<const Touch> Touches() const override { return touches_.Touches(); }
    bool KeyPressedThisFrame(Key /*key*/) const override { return false; }
    int ScreenWidth() const override { return view_.w; }
    int ScreenHeight() const override { return view_.h; }

    // The view inside the drawable area (pixels, y down as SDL gives them) and the ratio of
    // drawable pixels to window coordinates.
    void SetView(SDL_Rect view, float pixelsPerPoint) {
        view_ = view;
        pixelsPerPoint_ = pixelsPerPoint;
    }
    // Starts a frame: lifted fingers leave, held ones become stationary.
    void BeginFrame() { touches_.BeginFrame(); }
    void HandleEvent(const SDL_Event& event);
    // A quick swipe in this direction, as an arrow key makes.
    void QueueSwipe(glm::vec2 direction);
    // The touches that lifted this frame (for tapping canvas buttons).
    std::vector<FrameTouches::Lift> LiftedThisFrame() const { return touches_.LiftedThisFrame(); }

  private:
    glm::vec2 FromWindow(float x, float y) const;
    glm::vec2 FromNormalised(float x, float y) const;

    static constexpr int MOUSE_FINGER = 1000;
    static constexpr int KEY_FINGER = 1001;

    SDL_Rect view_{0, 0, 540, 960};
    float pixelsPerPoint_ = 1.0f;
    FrameTouches touches_;
};

}  // namespace telvanor
