#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "scene/scene_builder.h"
#include "web/web_input.h"

namespace telvanor {

// One run of the game in the page: the runtime and the one scene built from the floors, on
// the ports the page owns. A lifted finger presses a canvas button only as a tap: it went
// down on that same button and travelled less than a swipe's least distance, so a swipe that
// ends on a button never presses it. Taps are pressed as the finger lifts, inside the page's
// event (a browser opens a new tab only from within the player's gesture), and at the latest
// before the next frame; each lift presses once.
class WebGame {
  public:
    WebGame(Platform& platform, WebInput& input);
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Builds the scene from the floors file; an empty text when it was built, else the
    // file's first problem.
    std::string Build(const std::filesystem::path& floorsFile, const SceneSettings& settings);

    // Presses the buttons tapped by the fingers lifted so far this frame.
    void PressTaps();
    // One frame at game time `time` (seconds, never going back): the taps not yet pressed,
    // the game's frame, then the input moves on to the next frame.
    void Frame(double time);
    // Back, as the Escape key or a browser's back gesture asks: pressed when it is on screen.
    void PressBack();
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
    std::vector<int> pressed_;  // fingers whose lift this frame was looked at
};

}  // namespace telvanor
