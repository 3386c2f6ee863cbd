#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "scene/scene_builder.h"
#include "web/web_input.h"

namespace telvanor {

// One run of the game in the page: the runtime and the one scene built from the floors, on
// the ports the page owns. Its touches go through the engine's touch queue, and the runtime's
// tap recogniser presses a canvas button only for a tap that began and lifted on it, as in the
// window. A tap is pressed in the frame after the finger lifts, well within the moment a
// browser still counts as the player's gesture (for the privacy page's new tab).
class WebGame {
  public:
    WebGame(Platform& platform, WebInput& input);
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Builds the scene from the floors file; an empty text when it was built, else the
    // file's first problem.
    std::string Build(const std::filesystem::path& floorsFile, const SceneSettings& settings);

    // One frame at game time `time` (seconds, never going back), with the touches that came
    // since the last one.
    void Frame(double time);
    // Back, as the Escape key or the system Back asks: pressed when it is on screen and can be
    // tapped; false when it was not.
    bool PressBack();
    // Whether the game screen shows (the home screen does otherwise).
    static bool OnGameScreen();
    // The keyboard's focus ring over the buttons (Tab, Shift+Tab), and Enter or Space: the
    // button under the ring, or without one the screen's primary button (Play, Next, Go).
    void MoveFocus(int step) { focus_.Move(step); }
    void PressFocusedOrPrimary();
    void HideFocus() { focus_.Hide(); }
    const GameObject* Focused() const { return focus_.Focused(); }
    // Where the player is, for the page's live region (scene/spoken_state.h).
    std::string Spoken(const std::map<std::string, std::int32_t>& prefs);
    void SetPaused(bool paused) { runtime_.SetPaused(paused); }

    // The state as the headless runner's dump line writes it, stamped with the frame count and
    // the game time.
    std::string Dump(std::int64_t frame, const std::map<std::string, std::int32_t>& prefs);

    Runtime& GetRuntime() { return runtime_; }
    const GameScene& Scene() const { return scene_; }

  private:
    Platform& platform_;
    WebInput& input_;
    Runtime runtime_;
    GameScene scene_;
    ButtonFocus focus_{scene_.uiButtons};
};

}  // namespace telvanor
