#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

#include "desktop/sdl_input.h"
#include "platform/ui.h"

namespace telvanor {

class GameObject;

// The desktop's ways to play besides the pointer: the arrow keys and a game controller's
// d-pad and left stick swipe; Tab and Shift+Tab, the controller's shoulder buttons, and its
// d-pad up and down away from a floor in play (on the home screen, over a dialog) move the
// focus ring over the buttons on the screen; Enter, Space and the controller's A press the
// button under the ring, or without a ring the primary button on the screen (Play, or the
// dialog's Next or Go); Escape and B press Back; F11 and Alt+Enter switch the window between
// fullscreen and a window. A touch or a click hides the ring. A button is pressed only while
// it stands on the screen and takes taps, as a player could tap it.
class DesktopControls {
  public:
    DesktopControls(SDL_Window* window, SdlInput& input,
                    const std::map<std::string, GameObject*>& buttons)
        : window_(window), input_(input), buttons_(buttons), focus_(buttons) {}

    // Returns whether the event did something (a swipe, a press, the focus ring moved, the
    // window switched to or from fullscreen), which the game answers at once.
    bool HandleEvent(const SDL_Event& event);
    // The button the focus ring stands on, nullptr while it is hidden.
    const GameObject* Focused() const { return focus_.Focused(); }

    // How far a stick leans before it swipes (of its full travel), and how far back it must
    // come before it swipes again.
    static constexpr int STICK_SWIPE = 16384;
    static constexpr int STICK_REST = 8192;

  private:
    void Swipe(glm::vec2 direction) { input_.QueueSwipe(direction); }
    void PressFocusedOrPrimary();
    // A floor is being played: Back stands on the screen with no dialog over it.
    bool FloorInPlay() const;
    void ToggleFullscreen();
    // Returns whether the stick swiped.
    bool Stick(SDL_GameControllerAxis axis, int value);

    SDL_Window* window_;
    SdlInput& input_;
    const std::map<std::string, GameObject*>& buttons_;
    ButtonFocus focus_;
    bool stickLeaning_[2] = {false, false};  // x, y
};

}  // namespace telvanor
