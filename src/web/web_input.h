#pragma once

#include <glm/vec2.hpp>
#include <span>

#include "platform/input.h"
#include "platform/touch_queue.h"

namespace telvanor {

// The player's touches as the game reads them, gathered from the page's events: fingers on
// the touch screen, the left mouse button held as one finger, and the arrow keys as quick
// swipes (a finger that goes down in the middle of the view and lifts a third of its width
// away a frame later). Event positions are CSS pixels from the canvas's top-left corner; the
// game gets device pixels of the 9:16 view, from its bottom-left corner, y up.
class WebInput final : public Input {
  public:
    static constexpr int MOUSE_FINGER = 1000;
    static constexpr int KEY_FINGER = 1001;

    struct View {
        int x = 0;  // device pixels from the canvas's top-left corner
        int y = 0;
        int width = 540;
        int height = 960;
    };

    std::span<const Touch> Touches() const override { return touches_.Touches(); }
    bool KeyPressedThisFrame(Key /*key*/) const override { return false; }
    int ScreenWidth() const override { return view_.width; }
    int ScreenHeight() const override { return view_.height; }

    // The view inside the canvas and the device pixels per CSS pixel.
    void SetView(View view, float pixelRatio) {
        view_ = view;
        pixelRatio_ = pixelRatio;
    }
    // Starts a frame: the events since the last one make its touches.
    void BeginFrame() { touches_.BeginFrame(); }
    // A finger (a touch's identifier, or MOUSE_FINGER) at CSS pixels of the canvas.
    void Put(int fingerId, TouchPhase phase, float cssX, float cssY) {
        touches_.Push(fingerId, phase, FromCss(cssX, cssY));
    }
    // A quick swipe in this direction, as an arrow key makes.
    void QueueSwipe(glm::vec2 direction);

  private:
    glm::vec2 FromCss(float x, float y) const;

    View view_;
    float pixelRatio_ = 1.0f;
    TouchQueue touches_;
};

}  // namespace telvanor
