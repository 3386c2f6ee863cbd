#pragma once

#include <glm/vec2.hpp>
#include <span>

#include "platform/input.h"
#include "platform/touch_queue.h"
#include "render/frame.h"

namespace telvanor {

// The player's touches as the game reads them, for every frontend: fingers, the left mouse
// button held as one finger (MOUSE_FINGER), and the arrow keys as quick swipes (a finger that
// goes down in the middle of the view and lifts a third of its width away a frame later). A
// frontend puts each event's position in its own units from the top-left corner of its
// drawing area (window coordinates in the window, CSS pixels in the page); the game gets
// pixels of the 9:16 view (render::ViewIn), from its bottom-left corner, y up. The events
// since the last frame make a frame's touches (the engine's TouchQueue).
class ViewInput : public Input {
  public:
    static constexpr int MOUSE_FINGER = 1000;
    static constexpr int KEY_FINGER = 1001;

    std::span<const Touch> Touches() const override { return queue_.Touches(); }
    bool KeyPressedThisFrame(Key /*key*/) const override { return false; }
    int ScreenWidth() const override { return view_.width; }
    int ScreenHeight() const override { return view_.height; }

    // The view inside the drawing area (pixels from its top-left corner) and the drawing
    // area's pixels per unit of the frontend's event positions.
    void SetView(render::PixelRect view, float pixelsPerUnit) {
        view_ = view;
        pixelsPerUnit_ = pixelsPerUnit;
    }
    const render::PixelRect& View() const { return view_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Starts a frame: lifted fingers leave, held ones become stationary, and the events since
    // the last frame make this frame's touches.
    void BeginFrame() { queue_.BeginFrame(); }
    // Lifts every finger (the window lost the mouse or the focus).
    void Clear() { queue_.Clear(); }
    // A finger (a touch's identifier below MOUSE_FINGER, or MOUSE_FINGER) at a position in
    // the frontend's units.
    void Put(int fingerId, TouchPhase phase, float x, float y) {
        queue_.Push(fingerId, phase, ToView(x, y));
    }
    // A quick swipe in this direction, as an arrow key makes.
    void QueueSwipe(glm::vec2 direction);

  private:
    glm::vec2 ToView(float x, float y) const;

    render::PixelRect view_{0, 0, 540, 960};
    float pixelsPerUnit_ = 1.0f;
    TouchQueue queue_;
};

}  // namespace telvanor
