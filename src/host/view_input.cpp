/*
 * Converts event positions to view pixels and turns arrow keys into swipes.
 */
#include "host/view_input.h"

namespace telvanor {

glm::vec2 ViewInput::ToView(float x, float y) const {
    // With 2 pixels a unit and a 540 x 960 view at (100, 0), (185, 100) becomes (270, 760).
    const float px = x * pixelsPerUnit_ - static_cast<float>(view_.x);
    const float py = y * pixelsPerUnit_ - static_cast<float>(view_.y);
    return {px, static_cast<float>(view_.height) - py};
}

void ViewInput::QueueSwipe(glm::vec2 direction) {
    const glm::vec2 centre(static_cast<float>(view_.width) * 0.5f,
                           static_cast<float>(view_.height) * 0.5f);
    // The queue shows the lift in the frame after the Began.
    queue_.Push(KEY_FINGER, TouchPhase::Began, centre);
    // Rightwards in a 540-wide view, x goes from 270 to 450.
    queue_.Push(KEY_FINGER, TouchPhase::Ended,
                centre + direction * static_cast<float>(view_.width) / 3.0f);
}

}  // namespace telvanor
