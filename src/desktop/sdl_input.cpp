/*
 * Turns SDL mouse and finger events into touches in view pixels and stores them in `touches_`.
 * Both coordinate paths end in `FromWindow`, so `SetView` must have supplied the current view and
 * pixel ratio before events are handled. Arrow-key swipes skip the conversion, since they are
 * built in view pixels already.
 */
#include "desktop/sdl_input.h"

namespace telvanor {

glm::vec2 SdlInput::FromWindow(float x, float y) const {
    // Scales to drawable pixels, then makes them relative to the view. With the default 540 by 960
    // view and ratio 1, window point (270, 240) becomes (270, 720) once y is flipped. Points in
    // the letterbox bars fall outside the view's range and are not clamped.
    const float px = x * pixelsPerPoint_ - static_cast<float>(view_.x);
    const float py = y * pixelsPerPoint_ - static_cast<float>(view_.y);
    return {px, static_cast<float>(view_.h) - py};
}

glm::vec2 SdlInput::FromNormalised(float x, float y) const {
    // Touch coordinates are fractions of the window; the window is the drawable area here.
    int w = 0;
    int h = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    }
    // Dividing by the ratio cancels the multiplication in `FromWindow`: x = 0.5 on a 1080-pixel
    // drawable at ratio 2 gives 270, then 540 pixels again.
    return FromWindow(x * static_cast<float>(w) / pixelsPerPoint_,
                      y * static_cast<float>(h) / pixelsPerPoint_);
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event; skipping those keeps one finger from
            // counting twice.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                touches_.Put(MOUSE_FINGER, TouchPhase::Began,
                             FromWindow(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 &&
                event.motion.which != SDL_TOUCH_MOUSEID) {
                touches_.Put(MOUSE_FINGER, TouchPhase::Moved,
                             FromWindow(static_cast<float>(event.motion.x),
                                        static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                touches_.Put(MOUSE_FINGER, TouchPhase::Ended,
                             FromWindow(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
            // The remainder stays below 1000, clear of `MOUSE_FINGER` and `KEY_FINGER`; finger id
            // 1003 becomes 3.
            touches_.Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Began,
                         FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            touches_.Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Moved,
                         FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            touches_.Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Ended,
                         FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        default:
            break;
    }
}

void SdlInput::QueueSwipe(glm::vec2 direction) {
    // In a 540 by 960 view, direction (1, 0) swipes from (270, 480) to (450, 480).
    const glm::vec2 centre(static_cast<float>(view_.w) * 0.5f, static_cast<float>(view_.h) * 0.5f);
    touches_.QueueSwipe(KEY_FINGER, centre,
                        centre + direction * static_cast<float>(view_.w) / 3.0f);
}

}  // namespace telvanor
