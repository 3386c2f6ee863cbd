/*
 * Drives transforms over time in two ways. Ordinary tweens are records that Update walks once a
 * frame, writing each eased value into its transform. Spins are records whose angles are worked
 * out only when a transform is read, by way of Settle. Objects hold the indices of their tweens
 * and a transform holds the index of its spin, so whatever moves a record within its vector must
 * also correct the index held outside.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/game_clock.h"
#include "platform/game_object.h"

namespace telvanor {

namespace {

constexpr unsigned ALL_AXES = 0b111;

unsigned AxisBit(Axis axis) {
    return 1u << static_cast<unsigned>(axis);
}

// The angle to turn from `from` to reach `to` the short way, in (-180, 180].
float ShortestTurn(float from, float to) {
    float delta = to - from;
    if (!(std::abs(delta) < 360.0f)) {
        delta = std::fmod(delta, 360.0f);  // which leaves a smaller one as it is
    }
    // The difference is now under a full turn, so one correction is enough: from 350 to 10 gives
    // -340, which becomes 20. Exactly -180 becomes 180, so a half turn goes the positive way.
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta <= -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

// Where a tween from `from` to `to` stands after `elapsed` of its `seconds`.
glm::vec3 Along(const glm::vec3& from, const glm::vec3& to, double elapsed, double seconds) {
    // The division needs a duration above zero; Add writes shorter tweens at once and never stores
    // them.
    const float t = DefaultEase(static_cast<float>(elapsed / seconds));
    return from + (to - from) * t;
}

}  // namespace

// Half the time gives 1 - 0.25 = 0.75 of the way. The input is not clamped, and past 1 the result
// falls again, so callers must stop at the end of the duration.
float DefaultEase(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u;
}

void TweenSystem::Move(GameObject& object, const glm::vec3& target, double seconds, Space space) {
    Add(object, space == Space::World ? Kind::WorldPosition : Kind::LocalPosition, ALL_AXES, target,
        seconds);
}

void TweenSystem::MoveAxis(GameObject& object, Axis axis, float target, double seconds,
                           Space space) {
    // The other two entries are placeholders; the axis mask keeps Write from using them.
    glm::vec3 to(0.0f);
    to[static_cast<int>(axis)] = target;
    Add(object, space == Space::World ? Kind::WorldPosition : Kind::LocalPosition, AxisBit(axis),
        to, seconds);
}

void TweenSystem::Rotate(GameObject& object, const glm::vec3& localEulerTarget, double seconds) {
    Add(object, Kind::LocalRotation, ALL_AXES, localEulerTarget, seconds);
}

void TweenSystem::Scale(GameObject& object, const glm::vec3& target, double seconds) {
    Add(object, Kind::LocalScale, ALL_AXES, target, seconds);
}

void TweenSystem::ScaleAxis(GameObject& object, Axis axis, float target, double seconds) {
    glm::vec3 to(0.0f);
    to[static_cast<int>(axis)] = target;
    Add(object, Kind::LocalScale, AxisBit(axis), to, seconds);
}

void TweenSystem::BeginTurn(Spinning& spin, glm::vec3 from, double now) {
    spin.from = from;
    spin.target = spin.next(from);
    for (int i = 0; i < 3; ++i) {
        // The path may leave the usual range: from 350 towards 10 it runs to 370, while target
        // stays 10 and becomes the start of the next turn.
        spin.to[i] = from[i] + ShortestTurn(from[i], spin.target[i]);
    }
    spin.start = now;
}

void TweenSystem::Spin(GameObject& object, NextTurn next, double stepSeconds) {
    Transform& t = object.GetTransform();
    // Ending the old spin first stores its present angles, so the new one carries on from there.
    if (t.spinner_ == this) {
        EndSpin(t);
    }
    // Setting begunIn one ahead means the next Update cannot end this turn, however much time has
    // passed. matrixKept starts true so that matrices built before the spin are dropped then too.
    Spinning spin{&object, next, {}, {}, {}, 0.0, stepSeconds, updates_ + 1, updates_, true};
    // The angles are read before spinner_ is set, since a read after that would look for a record
    // not yet in spins_.
    BeginTurn(spin, t.LocalEulerAngles(), clock_->Time());
    t.spinner_ = this;
    t.spinPlace_ = static_cast<std::uint32_t>(spins_.size());
    spins_.push_back(spin);
}

void TweenSystem::Settle(const Transform& transform) {
    Spinning& spin = spins_[transform.spinPlace_];
    if (spin.settledIn == updates_) {
        return;
    }
    spin.settledIn = updates_;
    // Time comes from the latest Update and not from the clock, so all reads within a frame agree.
    // The field is written directly because the setter would drop matrices, and LocalMatrix calls
    // this while building one.
    transform.localEuler_ = Along(spin.from, spin.to, updatedAt_ - spin.start, spin.seconds);
}

void TweenSystem::MarkSettled(const Transform& transform) {
    spins_[transform.spinPlace_].settledIn = updates_;
}

void TweenSystem::NoteMatrixKept(const Transform& transform) {
    spins_[transform.spinPlace_].matrixKept = true;
}

void TweenSystem::EndSpin(Transform& transform) {
    Settle(transform);
    const std::uint32_t place = transform.spinPlace_;
    // The last spin fills the gap, so its transform must learn its new place.
    if (place + 1 != spins_.size()) {
        spins_[place] = spins_.back();
        spins_[place].object->GetTransform().spinPlace_ = place;
    }
    spins_.pop_back();
    transform.spinner_ = nullptr;
}

void TweenSystem::KillTweensOf(GameObject& object) {
    if (object.GetTransform().spinner_ == this) {
        EndSpin(object.GetTransform());
    }
    for (std::uint32_t at : object.tweenPlaces_) {
        // The record is only marked, as erasing it here would shift the places other objects hold.
        tweens_[at].object = nullptr;
        ++killed_;
    }
    object.tweenPlaces_.clear();
}

glm::vec3 TweenSystem::Read(const GameObject& object, Kind kind) {
    const Transform& t = object.GetTransform();
    switch (kind) {
        case Kind::WorldPosition:
            return t.Position();
        case Kind::LocalPosition:
            return t.LocalPosition();
        case Kind::LocalRotation:
            return t.LocalEulerAngles();
        case Kind::LocalScale:
            return t.LocalScale();
    }
    return {};
}

void TweenSystem::Write(GameObject& object, Kind kind, unsigned axisMask, const glm::vec3& value) {
    Transform& t = object.GetTransform();
    // Starting from the current value leaves the axes outside the mask as they are, in the same
    // space as the kind.
    glm::vec3 v = Read(object, kind);
    for (int i = 0; i < 3; ++i) {
        if ((axisMask & (1u << i)) != 0) {
            v[i] = value[i];
        }
    }
    switch (kind) {
        case Kind::WorldPosition:
            t.SetPosition(v);
            break;
        case Kind::LocalPosition:
            t.SetLocalPosition(v);
            break;
        case Kind::LocalRotation:
            t.SetLocalEulerAngles(v);
            break;
        case Kind::LocalScale:
            t.SetLocalScale(v);
            break;
    }
}

void TweenSystem::Add(GameObject& object, Kind kind, unsigned axisMask, glm::vec3 to,
                      double seconds) {
    if (seconds <= 0.0) {
        Write(object, kind, axisMask, to);
        return;
    }
    const glm::vec3 from = Read(object, kind);
    const glm::vec3 target = to;
    if (kind == Kind::LocalRotation) {
        for (int i = 0; i < 3; ++i) {
            to[i] = from[i] + ShortestTurn(from[i], to[i]);
        }
    }
    // The size before the push is the index the new tween gets.
    object.tweenPlaces_.push_back(static_cast<std::uint32_t>(tweens_.size()));
    tweens_.push_back({&object, kind, axisMask, from, to, target, clock_->Time(), seconds});
}

void TweenSystem::Update() {
    const double now = clock_->Time();
    ++updates_;
    updatedAt_ = now;
    // Spins go before tweens so that a world move under a spinning parent is converted with this
    // frame's parent matrix.
    for (Spinning& spin : spins_) {
        if (updates_ > spin.begunIn && now - spin.start >= spin.seconds - TIME_EPSILON) {
            // The next turn starts at the present time, so any overshoot is not made up: a
            // one-second turn noticed at 1.02 is followed by one starting at 1.02.
            BeginTurn(spin, spin.target, now);  // the last turn landed on its target
            spin.begunIn = updates_;
        }
        // The angles change with the clock: whatever was worked out from them goes. A world
        // matrix is kept only while the local one and the parent's are, so a spin whose local
        // matrix was not worked out since the last drop has nothing kept from it, below it
        // neither; its angles are worked out when next read.
        if (spin.matrixKept) {
            spin.matrixKept = false;
            spin.object->GetTransform().LocalChanged();
        }
    }
    // The places are written again below, as the tweens that stay move up.
    for (const Tween& tween : tweens_) {
        // This needs a pass of its own: clearing in the loop below would lose places already
        // written for an object with several tweens.
        if (tween.object != nullptr) {
            tween.object->tweenPlaces_.clear();
        }
    }
    killed_ = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween& tween = tweens_[i];
        if (tween.object == nullptr) {
            continue;
        }
        const double elapsed = now - tween.start;
        const bool done = elapsed >= tween.seconds - TIME_EPSILON;
        if (done) {
            // Land on the values asked for: for a turn, not its turned-through equivalent.
            Write(*tween.object, tween.kind, tween.axisMask, tween.target);
            continue;
        }
        Write(*tween.object, tween.kind, tween.axisMask,
              Along(tween.from, tween.to, elapsed, tween.seconds));
        tween.object->tweenPlaces_.push_back(static_cast<std::uint32_t>(kept));
        if (kept != i) {
            // kept never passes i, so only a slot already dealt with is overwritten. The order
            // stays the same, which lets the later of two tweens on one value still win.
            tweens_[kept] = tween;
        }
        ++kept;
    }
    tweens_.resize(kept);
}

}  // namespace telvanor
