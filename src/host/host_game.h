#pragma once

#include <filesystem>
#include <string>

#include "host/presenting.h"
#include "host/view_input.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "render/frame.h"
#include "render/scene_looks.h"
#include "scene/scene_builder.h"

namespace telvanor {

// The game as every frontend runs it: the runtime with the one scene built from the floors on
// the frontend's ports, and each frame run on the view of the drawing area, composed for the
// GL backend and handed back to be drawn when it changed (Presenting).
class HostGame {
  public:
    HostGame(Platform& platform, ViewInput& input) : platform_(platform), input_(input) {}
    HostGame(const HostGame&) = delete;
    HostGame& operator=(const HostGame&) = delete;

    // Builds the scene from the floors file: an empty text when it was built, else the
    // file's first problem.
    std::string Build(const std::filesystem::path& floorsFile, const SceneSettings& settings);

    // One frame at game time `time` (seconds, never going back) in a drawing area of `width` x
    // `height` pixels, `pixelsPerUnit` of them per unit of the input's events, with the
    // canvas's controls kept inside `safe`: the events since the last frame make its touches,
    // the runtime runs it, and, when `shown`, it is composed. Returns the frame when it is to be
    // drawn (its picture changed, or the screen's may be lost), else null; a frame not shown
    // makes the next one drawn whatever it holds.
    const render::Frame* Frame(double time, int width, int height, float pixelsPerUnit, bool shown,
                               const SafeInsets& safe = {});

    // The player did something: the idle pace ends for a while.
    void NoteInput(double time) { presenting_.NoteInput(time); }
    bool Idle(double time) const { return presenting_.Idle(time); }
    // The screen's content may be lost (shown again, uncovered): draw the next frame.
    void Redraw() { presenting_.Forget(); }
    // The button the keyboard's focus ring is on (none: null), drawn with the ring.
    void SetFocus(const GameObject* focused) { looks_.SetFocus(focused); }
    // Back, as Escape or a phone's back gesture asks: pressed only when a player could tap it.
    bool PressBack();

    Runtime& GetRuntime() { return runtime_; }
    GameScene& Scene() { return scene_; }
    const GameScene& Scene() const { return scene_; }

  private:
    Platform& platform_;
    ViewInput& input_;
    Runtime runtime_;
    GameScene scene_;
    render::SceneLooks looks_;
    Presenting presenting_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace telvanor
