/*
 * Records which state or burst was started and when, by the game clock.
 */
#include "platform/animation.h"

#include "platform/runtime.h"

namespace telvanor {

void AnimationPlayer::Play(const std::string& state) {
    current_ = state;
    startTime_ = GetRuntime().Clock().Time();
    history_.push_back(state);
}

void ParticleSystem::Play() {
    // Nothing resets this; playing again only moves the start time.
    playing_ = true;
    startTime_ = GetRuntime().Clock().Time();
}

}  // namespace telvanor
