#pragma once

#include <filesystem>
#include <string>

#include "host/presenting.h"
#include "host/view_input.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "render/frame.h"
#include "render/scene_looks.h"
#include "scene/scene_builder.h"

namespace telvanor {

// Where a frontend draws the game: a drawing area of `width` x `height` pixels, `pixelsPerUnit`
// of them per unit of the input's events, with the canvas's controls kept inside `safe`;
// `shown`: the area is on the screen (not hidden, not minimised).
struct DrawingArea {
    int width = 1;
    int height = 1;
    float pixelsPerUnit = 1.0f;
    bool shown = true;
    SafeInsets safe{};
};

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

    // The frames a turn of the frontend's loop may run after its first, at most, while they
    // show nothing new: a key's press, then its lift (the touch queue holds it to the frame
    // after), or a tap's lift and then its press (ButtonTaps presses in the frame after the
    // lift), then the frame that starts what they ask for (a tween starts where its object
    // stands), then the first that shows it.
    static constexpr int ANSWER_FRAMES = 4;

    // One turn of the frontend's loop, which draws at most one picture. It runs the frame at
    // game time `clock()` (seconds, never going back) in `area`: the events since the last
    // frame make its touches, the runtime runs it, and, when the area is shown, it is composed.
    // When the turn read input the game answers (`answer`: a finger or the mouse button going
    // down or up, a key or a button pressed), the frames after it run at once, each at
    // `clock()`, as long as their picture shows nothing new, at most ANSWER_FRAMES of them: a
    // frame that draws nothing need not wait for the display. Frame by frame the game runs as
    // ever; the answer is drawn one display frame after the input instead of three. Returns
    // the turn's last frame when it is to be drawn (its picture changed, or the screen's may
    // be lost), else null; a turn not shown makes the next one drawn whatever it holds.
    template <typename Clock>
    const render::Frame* Turn(Clock&& clock, const DrawingArea& area, bool answer) {
        for (int after = 0;; ++after) {
            const double time = clock();
            const render::Frame* frame = RunFrame(time, area);
            if (frame == nullptr) {
                return nullptr;  // not shown
            }
            if (!answer || after == ANSWER_FRAMES || presenting_.ShowsSomethingNew(*frame)) {
                return presenting_.ShouldShow(*frame, time) ? frame : nullptr;
            }
        }
    }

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
    // Runs one frame; returns it composed when the area is shown, else null.
    const render::Frame* RunFrame(double time, const DrawingArea& area);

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
