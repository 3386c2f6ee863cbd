/*
 * Stamps animation and particle starts with the game clock's time; nothing here advances per
 * frame, so progress is worked out from the start time.
 */
#include "platform/animation.h"

#include <algorithm>

#include "platform/runtime.h"

namespace telvanor {

void AnimationPlayer::Play(const std::string& state) {
    current_ = state;
    startTime_ = GetRuntime().Clock().Time();
    history_.push_back(state);
}

bool AnimationPlayer::HasState(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

void ParticleSystem::Play() {
    playing_ = true;
    startTime_ = GetRuntime().Clock().Time();
}

}  // namespace telvanor
