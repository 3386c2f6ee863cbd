#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace telvanor {

// Plays named animation states ("rig|kayma") on its object. The game only switches
// states; the frontend poses the figure from the state and the time since it began.
class AnimationPlayer final : public CopyableComponent<AnimationPlayer> {
  public:
    std::vector<std::string> states;  // the states this figure has
    std::string defaultState;

    // Switches to the state from its beginning (the same state again starts it over).
    void Play(const std::string& state);
    // The state playing ("" before any, then the default state if one is set).
    const std::string& CurrentState() const { return current_.empty() ? defaultState : current_; }
    // Game time at which the current state began.
    double StateStartTime() const { return startTime_; }
    // Every state played, in order, for tests and traces.
    const std::vector<std::string>& History() const { return history_; }

  private:
    std::string current_;
    double startTime_ = 0.0;
    std::vector<std::string> history_;
};

// A burst of particles. A template object carries one; the game copies the template,
// places the copy, starts its effect and destroys the copy after a while.
class ParticleSystem final : public CopyableComponent<ParticleSystem> {
  public:
    int burstCount = 12;
    float lifetime = 1.0f;  // seconds each particle lives
    float speed = 2.0f;     // units per second at the start

    void Play();
    bool IsPlaying() const { return playing_; }
    double PlayStartTime() const { return startTime_; }

  private:
    bool playing_ = false;
    double startTime_ = 0.0;
};

}  // namespace telvanor
