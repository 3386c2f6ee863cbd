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
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta <= -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

}  // namespace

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

void TweenSystem::KillTweensOf(GameObject& object) {
    for (std::uint32_t at : object.tweenPlaces_) {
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
    object.tweenPlaces_.push_back(static_cast<std::uint32_t>(tweens_.size()));
    tweens_.push_back({&object, kind, axisMask, from, to, target, clock_->Time(), seconds});
}

void TweenSystem::Update() {
    const double now = clock_->Time();
    // The places are written again below, as the tweens that stay move up.
    for (const Tween& tween : tweens_) {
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
        const float t = DefaultEase(static_cast<float>(elapsed / tween.seconds));
        Write(*tween.object, tween.kind, tween.axisMask, tween.from + (tween.to - tween.from) * t);
        tween.object->tweenPlaces_.push_back(static_cast<std::uint32_t>(kept));
        if (kept != i) {
            tweens_[kept] = tween;
        }
        ++kept;
    }
    tweens_.resize(kept);
}

}  // namespace telvanor
