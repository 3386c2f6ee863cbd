/*
 * Turns keyboard, game controller and pointer events from SDL into swipes, button presses, moves
 * of the focus ring and switches of the window mode. RunWindowed passes each event to HandleEvent
 * after the device and the input have had it, and a true result makes that turn answer at once.
 * Swipes are queued on the shared SdlInput, while presses go through the focus ring or the scene's
 * map of buttons. Between events only the ring and the two stick flags carry state here.
 */
#include "desktop/desktop_controls.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/scene_names.h"

namespace telvanor {

void DesktopControls::PressFocusedOrPrimary() {
    // A press the ring took ends the call, so one key never presses two buttons.
    if (focus_.Press()) {
        return;
    }
    // A dialog's Next (or Go) stands over the game screen; Play is the home screen's.
    PressTappable(buttons_, {names::NEXT_BUTTON, names::PLAY_BUTTON});
}

// Works from the buttons as they stand at each call, with no stored mode to keep in step; a name
// absent from the map counts as not tappable.
bool DesktopControls::FloorInPlay() const {
    auto tappable = [this](std::string_view name) {
        auto it = buttons_.find(std::string(name));
        return it != buttons_.end() && IsTappable(*it->second);
    };
    return tappable(names::BACK_BUTTON) && !tappable(names::NEXT_BUTTON);
}

void DesktopControls::ToggleFullscreen() {
    // The state is read from the window itself, so there is no flag here that could fall out of
    // step with it.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Each axis swipes once per push. With readings 20000, 12000, 18000, 7000, 17000 only the first
// and the last swipe: 12000 is not yet back at rest, so 18000 is still the same push, and 7000
// ends it. The axes are tracked apart, so a diagonal push can queue two swipes.
bool DesktopControls::Stick(SDL_GameControllerAxis axis, int value) {
    const int index = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
    if (std::abs(value) < STICK_REST) {
        stickLeaning_[index] = false;
        return false;
    }
    if (stickLeaning_[index] || std::abs(value) < STICK_SWIPE) {
        return false;
    }
    stickLeaning_[index] = true;
    const float sign = value > 0 ? 1.0f : -1.0f;
    // A stick's y grows downwards; a swipe's upwards.
    Swipe(index == 0 ? glm::vec2(sign, 0.0f) : glm::vec2(0.0f, -sign));
    return true;
}

bool DesktopControls::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // A held key swipes or presses once, not at the keyboard's repeat rate.
            if (event.key.repeat != 0) {
                return false;
            }
            const SDL_Keycode key = event.key.keysym.sym;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // Tested before the plain Enter branch below, which would otherwise take Alt+Enter as
            // a button press.
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                ToggleFullscreen();
            } else if (key == SDLK_LEFT) {
                Swipe({-1, 0});
            } else if (key == SDLK_RIGHT) {
                Swipe({1, 0});
            } else if (key == SDLK_UP) {
                Swipe({0, 1});
            } else if (key == SDLK_DOWN) {
                Swipe({0, -1});
            } else if (key == SDLK_TAB) {
                focus_.Move((event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
                PressFocusedOrPrimary();
            } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                PressTappable(buttons_, {names::BACK_BUTTON});
            } else {
                return false;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    Swipe({-1, 0});
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    Swipe({1, 0});
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    if (FloorInPlay()) {
                        Swipe({0, 1});
                    } else {
                        focus_.Move(-1);
                    }
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    if (FloorInPlay()) {
                        Swipe({0, -1});
                    } else {
                        focus_.Move(1);
                    }
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    focus_.Move(-1);
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    focus_.Move(1);
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                case SDL_CONTROLLER_BUTTON_START:
                    PressFocusedOrPrimary();
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    PressTappable(buttons_, {names::BACK_BUTTON});
                    break;
                default:
                    return false;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            // False because the press itself is counted by IsPressOrLift in the game loop.
            focus_.Hide();
            return false;
        case SDL_CONTROLLERAXISMOTION:
            // The axis is checked first because Stick takes every axis but LEFTX as the vertical
            // one.
            return (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                    event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) &&
                   Stick(static_cast<SDL_GameControllerAxis>(event.caxis.axis), event.caxis.value);
        default:
            return false;
    }
}

}  // namespace telvanor
