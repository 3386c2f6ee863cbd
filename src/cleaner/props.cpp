#include "cleaner/props.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "core/swipe_controller.h"
#include "platform/contacts.h"
#include "platform/game_object.h"
#include "platform/runtime.h"

namespace telvanor {

namespace {

// An angle read back from a transform, in [0, 360), so that a fan turning for hours keeps
// its angles small and exact.
float Wrapped(float degrees) {
    // fmod leaves an angle already below a turn as it is, and costs more than the rest.
    const float wrapped = std::abs(degrees) < 360.0f ? degrees : std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

}  // namespace

void OnCleaner::Tick() {
    struct Direction {
        bool* flag;
        Sequence (*reaction)(OnCleaner&);
    };
    // In this order: a frame with both upMove and leftMove raised stretches first.
    static constexpr Direction DIRECTIONS[] = {
        {&SwipeController::upMove, [](OnCleaner& c) { return c.UpMove(); }},
        {&SwipeController::downMove, [](OnCleaner& c) { return c.DownMove(); }},
        {&SwipeController::leftMove, [](OnCleaner& c) { return c.ScaleLeft(); }},
        {&SwipeController::rightMove, [](OnCleaner& c) { return c.ScaleRight(); }},
    };
    for (const Direction& direction : DIRECTIONS) {
        if (*direction.flag) {
            *direction.flag = false;
            StartSequence(direction.reaction(*this));
            return;  // one flag a frame; the others wait for later frames
        }
    }
}

Sequence OnCleaner::UpMove() {
    return React(UP_MOVE);
}
Sequence OnCleaner::DownMove() {
    return React(DOWN_MOVE);
}
Sequence OnCleaner::ScaleLeft() {
    return React(SCALE_LEFT);
}
Sequence OnCleaner::ScaleRight() {
    return React(SCALE_RIGHT);
}

void OnCleaner::Settle() {
    RigidBody& physics = *Object().GetComponent<RigidBody>();
    physics.constraints = RigidBody::FREEZE_ALL;
    SwipeController::checkWin = true;
    physics.velocity = glm::vec3(0.0f);
    physics.constraints = RigidBody::FREEZE_ROTATION;
}

Sequence OnCleaner::React(const Reaction& reaction) {
    Settle();
    TweenSystem& tweens = GetRuntime().Tweens();
    for (const Stage& stage : reaction.stages) {
        if (stage.tilts) {
            tweens.Rotate(Object(), {0.0f, REST_TURN, stage.tilt}, stage.seconds);
        }
        tweens.ScaleAxis(Object(), stage.scaleAxis, stage.scale, stage.seconds);
        co_await Wait(stage.seconds);
    }
}

void RopeController::Tick() {
    const glm::vec3 anchor = body->GetTransform().Position() + glm::vec3(0.0f, ANCHOR_Y, ANCHOR_Z);
    GetTransform().SetPosition(anchor);
    const float length = glm::distance(anchor, crane->GetTransform().Position());
    GetTransform().SetLocalScale({THICKNESS, length, THICKNESS});
}

void FanRotator::OnSceneStart() {
    GetRuntime().Tweens().Spin(Object(), &NextTurn, STEP_SECONDS);
}

glm::vec3 FanRotator::NextTurn(const glm::vec3& angles) {
    return {0.0f, 0.0f, Wrapped(angles.z) + STEP_DEGREES};
}

void FanRotator2::OnSceneStart() {
    GetRuntime().Tweens().Spin(Object(), &NextTurn, STEP_SECONDS);
}

glm::vec3 FanRotator2::NextTurn(const glm::vec3& angles) {
    return {Wrapped(angles.x) + STEP_DEGREES, HELD_Y, HELD_Z};
}

}  // namespace telvanor
