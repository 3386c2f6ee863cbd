#include "desktop/sdl_input.h"

#include <algorithm>

namespace telvanor {

void SdlInput::BeginFrame() {
    std::vector<Touch> next;
    for (const Touch& touch : touches_) {
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            continue;
        }
        Touch still = touch;
        still.phase = TouchPhase::Stationary;
        next.push_back(still);
    }
    touches_ = std::move(next);
    // A key swipe that went down last frame lifts now, at its far end.
    for (glm::vec2 end : pendingSwipes_) {
        Put(KEY_FINGER, TouchPhase::Ended, end);
    }
    pendingSwipes_.clear();
}

void SdlInput::Put(int fingerId, TouchPhase phase, glm::vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end()) {
        if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
            return;  // a finger we never saw go down
        }
        touches_.push_back({fingerId, phase, position});
        return;
    }
    // Began and Ended in one frame: keep the Began visible by lifting the finger next frame
    // would be better, but a tap that short is still a tap at one place.
    if (it->phase == TouchPhase::Began && phase == TouchPhase::Moved) {
        it->position = position;
        return;
    }
    it->phase = phase;
    it->position = position;
}

glm::vec2 SdlInput::FromWindow(float x, float y) const {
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
    return FromWindow(x * static_cast<float>(w) / pixelsPerPoint_,
                      y * static_cast<float>(h) / pixelsPerPoint_);
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                Put(MOUSE_FINGER, TouchPhase::Began,
                    FromWindow(static_cast<float>(event.button.x),
                               static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 &&
                event.motion.which != SDL_TOUCH_MOUSEID) {
                Put(MOUSE_FINGER, TouchPhase::Moved,
                    FromWindow(static_cast<float>(event.motion.x),
                               static_cast<float>(event.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                Put(MOUSE_FINGER, TouchPhase::Ended,
                    FromWindow(static_cast<float>(event.button.x),
                               static_cast<float>(event.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
            Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Began,
                FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Moved,
                FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            Put(static_cast<int>(event.tfinger.fingerId % 1000), TouchPhase::Ended,
                FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        default:
            break;
    }
}

void SdlInput::QueueSwipe(glm::vec2 direction) {
    const glm::vec2 centre(static_cast<float>(view_.w) * 0.5f, static_cast<float>(view_.h) * 0.5f);
    Put(KEY_FINGER, TouchPhase::Began, centre);
    pendingSwipes_.push_back(centre + direction * static_cast<float>(view_.w) / 3.0f);
}

std::vector<Touch> SdlInput::LiftedThisFrame() const {
    std::vector<Touch> lifted;
    for (const Touch& touch : touches_) {
        if (touch.phase == TouchPhase::Ended && touch.fingerId != KEY_FINGER) {
            lifted.push_back(touch);
        }
    }
    return lifted;
}

}  // namespace telvanor
