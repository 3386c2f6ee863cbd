#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/host_game.h"
#include "platform/ui.h"
#include "web/web_input.h"

namespace telvanor {

// One run of the game in the page: the frontends' game (HostGame) on the ports the page owns,
// and what the page's hooks ask of it. Its touches go through the engine's touch queue, and the
// runtime's tap recogniser presses a canvas button only for a tap that began and lifted on it,
// as in the window. A tap is pressed in the frame after the finger lifts, well within the
// moment a browser still counts as the player's gesture (for the privacy page's new tab).
class WebGame final : public HostGame {
  public:
    using HostGame::HostGame;

    // Whether the game screen shows (the home screen does otherwise).
    static bool OnGameScreen();
    // The keyboard's focus ring over the buttons (Tab, Shift+Tab), and Enter or Space: the
    // button under the ring, or without one the screen's primary button (Play, Next, Go).
    // False when the ring has left past its first or last button (the browser's Tab goes on).
    bool MoveFocus(int step) { return focus_.Move(step, ButtonFocus::AtTheEnd::Leave); }
    void PressFocusedOrPrimary();
    void HideFocus() { focus_.Hide(); }
    const GameObject* Focused() const { return focus_.Focused(); }
    // Where the player is, for the page's live region (scene/spoken_state.h).
    std::string Spoken(const std::map<std::string, std::int32_t>& prefs);
    void SetPaused(bool paused) { GetRuntime().SetPaused(paused); }

    // The state as the headless runner's dump line writes it, stamped with the frame count and
    // the game time.
    std::string Dump(std::int64_t frame, const std::map<std::string, std::int32_t>& prefs);

  private:
    ButtonFocus focus_{Scene().uiButtons};
};

}  // namespace telvanor
