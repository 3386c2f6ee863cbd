/*
 * Turns SDL mouse and finger events into Put calls, with the mouse acting as one more finger.
 * Mouse positions pass through as SDL reports them, while finger positions go through
 * PutNormalised to reach the same units. Other event types are ignored.
 */
#include "desktop/sdl_input.h"

namespace telvanor {

void SdlInput::PutNormalised(int fingerId, TouchPhase phase, float x, float y) {
    // Touch coordinates are fractions of the window; the window is the drawable area here.
    int w = 0;
    int h = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    }
    // Fraction to pixels, then pixels to units: x 0.5 on a drawable 2000 pixels wide at 2 pixels
    // per unit gives 500.
    Put(fingerId, phase, x * static_cast<float>(w) / PixelsPerUnit(),
        y * static_cast<float>(h) / PixelsPerUnit());
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events marked SDL_TOUCH_MOUSEID; letting them in
            // would count each touch twice.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                Put(MOUSE_FINGER,
                    event.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                    static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, as a finger reports nothing while
            // lifted.
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 &&
                event.motion.which != SDL_TOUCH_MOUSEID) {
                Put(MOUSE_FINGER, TouchPhase::Moved, static_cast<float>(event.motion.x),
                    static_cast<float>(event.motion.y));
            }
            break;
        case SDL_FINGERDOWN:
            // The remainder stays below MOUSE_FINGER, so a touch cannot take the mouse's id.
            // Motion and release must reduce the id the same way, or the finger's later events
            // would not match its start.
            PutNormalised(static_cast<int>(event.tfinger.fingerId % MOUSE_FINGER),
                          TouchPhase::Began, event.tfinger.x, event.tfinger.y);
            break;
        case SDL_FINGERMOTION:
            PutNormalised(static_cast<int>(event.tfinger.fingerId % MOUSE_FINGER),
                          TouchPhase::Moved, event.tfinger.x, event.tfinger.y);
            break;
        case SDL_FINGERUP:
            PutNormalised(static_cast<int>(event.tfinger.fingerId % MOUSE_FINGER),
                          TouchPhase::Ended, event.tfinger.x, event.tfinger.y);
            break;
        default:
            break;
    }
}

}  // namespace telvanor
