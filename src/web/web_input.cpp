/*
 * Turns page positions and key swipes into view pixels for the touch queue.
 */
#include "web/web_input.h"

namespace telvanor {

// Y flips to count from the bottom: ratio 2, view y 0, height 1600, CSS y 300 gives 1000.
glm::vec2 WebInput::FromCss(float x, float y) const {
    const float px = x * pixelRatio_ - static_cast<float>(view_.x);
    const float py = y * pixelRatio_ - static_cast<float>(view_.y);
    return {px, static_cast<float>(view_.height) - py};
}

void WebInput::QueueSwipe(glm::vec2 direction) {
    const glm::vec2 centre(static_cast<float>(view_.width) * 0.5f,
                           static_cast<float>(view_.height) * 0.5f);
    touches_.QueueSwipe(KEY_FINGER, centre,
                        centre + direction * static_cast<float>(view_.width) / 3.0f);
}

}  // namespace telvanor
