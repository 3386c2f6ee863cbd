#pragma once

#include <cstdint>

#include "platform/contacts.h"
#include "platform/game_clock.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace telvanor {

struct Platform;

// The order in which components take their scene-start steps and ticks within a frame. The
// game must not depend on it, and tests run it in more than one.
enum class TickOrder { AsAdded, Reversed, Shuffled };

// Runs the game: owns the scene, the clock, the sequences, the tweens and the contacts, and
// runs one frame at a time. A frame, at a given game time:
//   0. the canvas buttons' taps that finished with this frame's touches (ButtonTaps), their
//      handlers run;
//   1. the scene-start step of every component whose object is active and that has not had
//      it yet;
//   2. the tick of every started component on an active object;
//   3. the next step of every sequence whose wait has ended;
//   4. every tween, advanced to the frame's time;
//   5. rigid bodies moved by their velocity, then trigger contacts begun since the last
//      frame, reported to both sides;
//   6. removal of the objects destroyed during the frame or due now.
// The frontend fills the input port before a frame and draws the scene after it.
class Runtime {
  public:
    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // Runs one frame at `time` seconds since the run started; time never goes back.
    void RunFrame(double time);
    // Tells every component the app was paused (true) or resumed (false).
    void SetPaused(bool paused);

    void SetTickOrder(TickOrder order, std::uint64_t seed = 0);

    Scene& GetScene() { return scene_; }
    const GameClock& Clock() const { return clock_; }
    SequenceScheduler& Sequences() { return sequences_; }
    TweenSystem& Tweens() { return tweens_; }
    ContactSystem& Contacts() { return contacts_; }

    // The device ports the game talks to; set by the frontend before the first frame.
    void SetPlatform(Platform& platform) { platform_ = &platform; }
    Platform& GetPlatform() const { return *platform_; }

    // Called by the scene as an object leaves it.
    void ForgetObject(GameObject& object);

  private:
    void RunStarts();
    void RunTicks();
    // Puts components into the chosen order for this frame.
    void Arrange(std::vector<Component*>& components) const;

    // Declared before the scene: the scene's components reach these as they are destroyed.
    GameClock clock_;
    SequenceScheduler sequences_;
    TweenSystem tweens_;
    ContactSystem contacts_;
    Scene scene_;
    ButtonTaps taps_;
    Platform* platform_ = nullptr;
    TickOrder tickOrder_ = TickOrder::AsAdded;
    std::uint64_t tickSeed_ = 0;
    // This frame's lists, kept so that their memory is reused from frame to frame.
    std::vector<Component*> startSnapshot_;
    std::vector<Component*> tickSnapshot_;
};

}  // namespace telvanor
