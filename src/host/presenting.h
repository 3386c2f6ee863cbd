#pragma once

#include <cstdint>

#include "render/frame.h"

namespace telvanor {

// When a composed frame is worth drawing: only when it differs from the one on the screen. Once
// the player has done nothing and nothing but the roof fans has moved for IDLE_AFTER_SECONDS,
// the screen is idle: the fans' turning is drawn at IDLE_FPS and the loop itself slows to
// IDLE_LOOP_FPS, waking at once for any input, so an idle screen costs little power. Anything
// else that changes is drawn at once and ends the idle pace.
class Presenting {
  public:
    static constexpr double IDLE_AFTER_SECONDS = 2.0;
    static constexpr double IDLE_FPS = 4.0;
    static constexpr double IDLE_LOOP_FPS = 15.0;

    // Whether this frame, composed at game time `time`, is to be drawn and shown.
    bool ShouldShow(const render::Frame& frame, double time);
    // Whether the frame differs from the picture on the screen apart from the idle motion (or
    // the screen's may be lost), as ShouldShow would count it changed; nothing is noted.
    bool ShowsSomethingNew(const render::Frame& frame) const;
    bool Idle(double time) const;
    void NoteInput(double time) { lastInput_ = time; }
    // The screen's content may be lost: the next frame is shown whatever it holds.
    void Forget() { shown_ = false; }

  private:
    bool shown_ = false;
    std::uint64_t still_ = 0;
    std::uint64_t ambient_ = 0;
    double drawnAt_ = 0.0;
    double lastInput_ = 0.0;
    double lastChange_ = 0.0;
};

}  // namespace telvanor
