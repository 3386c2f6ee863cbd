#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

#include "desktop/sdl_input.h"

namespace telvanor {

class GameObject;

// The desktop's ways to play besides the pointer: the arrow keys and a game controller's
// d-pad and left stick swipe; Enter, Space and the controller's A press the primary button on
// the screen (Play, or the dialog's Next or Go); Escape and B press Back; F11 and Alt+Enter
// switch the window between fullscreen and a window. A button is pressed only while it stands
// on the screen and takes taps, as a player could tap it.
class DesktopControls {
  public:
    DesktopControls(SDL_Window* window, SdlInput& input,
                    const std::map<std::string, GameObject*>& buttons)
        : window_(window), input_(input), buttons_(buttons) {}

    void HandleEvent(const SDL_Event& event);

    // How far a stick leans before it swipes (of its full travel), and how far back it must
    // come before it swipes again.
    static constexpr int STICK_SWIPE = 16384;
    static constexpr int STICK_REST = 8192;

  private:
    void Swipe(glm::vec2 direction) { input_.QueueSwipe(direction); }
    void PressPrimary();
    void ToggleFullscreen();
    void Stick(SDL_GameControllerAxis axis, int value);

    SDL_Window* window_;
    SdlInput& input_;
    const std::map<std::string, GameObject*>& buttons_;
    bool stickLeaning_[2] = {false, false};  // x, y
};

}  // namespace telvanor
