#pragma once

#include "platform/component.h"
#include "platform/sequence.h"
#include "platform/tween.h"

namespace telvanor {

class GameObject;

// The cleaner's body reacting to each slide: a stretch after an upward slide, a squash after
// a downward one, a squash with a tilt after a sideways one. It takes one of
// `SwipeController`'s direction flags per frame, in the order up, down, left, right, and
// every reaction first settles the body's physics and asks for the floor's finish check.
//
// It sits on the cleaner's body, which carries the physics body and rests at a local scale
// of 20 on x and y and a local rotation of (0, 180, 0); the reactions return it there. A
// reaction that starts while another runs plays alongside it.
class OnCleaner final : public Component {
  public:
    // The body at rest.
    static constexpr float REST_SCALE = 20.0f;
    static constexpr float REST_TURN = 180.0f;  // local y angle, degrees

    void Tick() override;

    Sequence UpMove();
    Sequence DownMove();
    Sequence ScaleLeft();
    Sequence ScaleRight();

    // One stage of a reaction: the body's local scale on one axis and, for the sideways
    // reactions, its tilt about z (the local rotation (0, 180, tilt)), both tweened over
    // `seconds`, then a wait of the same length.
    struct Stage {
        Axis scaleAxis;
        float scale;
        bool tilts;
        float tilt;  // degrees
        float seconds;
    };
    struct Reaction {
        Stage stages[2];
    };
    static constexpr Reaction UP_MOVE = {
        {{Axis::Y, 22.0f, false, 0.0f, 0.2f}, {Axis::Y, REST_SCALE, false, 0.0f, 0.1f}}};
    static constexpr Reaction DOWN_MOVE = {
        {{Axis::Y, 18.0f, false, 0.0f, 0.1f}, {Axis::Y, REST_SCALE, false, 0.0f, 0.1f}}};
    static constexpr Reaction SCALE_LEFT = {
        {{Axis::X, 16.0f, true, 5.0f, 0.1f}, {Axis::X, REST_SCALE, true, 0.0f, 0.1f}}};
    static constexpr Reaction SCALE_RIGHT = {
        {{Axis::X, 16.0f, true, -5.0f, 0.1f}, {Axis::X, REST_SCALE, true, 0.0f, 0.1f}}};

  private:
    // Stops the body dead, asks for the finish check, and leaves it free to move but not to
    // turn.
    void Settle();
    Sequence React(const Reaction& reaction);
};

// The rope between the cleaner's body and the crane: every frame it moves to its anchor on
// the body and stretches to the crane. The rope's mesh, pivot and orientation are the
// scene's; its local y scale is its length in world units.
class RopeController final : public Component {
  public:
    // Scene-supplied.
    GameObject* body = nullptr;   // the cleaner's body
    GameObject* crane = nullptr;  // the point the rope hangs from

    // The rope's anchor relative to the body's position, in world units.
    static constexpr float ANCHOR_Y = 0.22314f;
    static constexpr float ANCHOR_Z = -0.376487f;
    static constexpr float THICKNESS = 0.005f;

    void Tick() override;
};

// A fan prop that turns about its local z axis without end, 10 degrees every 0.1 seconds.
// Its first turn also brings any x and y angle the scene gave it to 0. The turns are a spin
// of the tween system (TweenSystem::Spin), so a fan nobody looks at costs next to nothing.
class FanRotator final : public Component {
  public:
    static constexpr float STEP_DEGREES = 10.0f;
    static constexpr double STEP_SECONDS = 0.1;

    void OnSceneStart() override;
    // The angles of the turn that starts at `angles`.
    static glm::vec3 NextTurn(const glm::vec3& angles);
};

// A fan prop that turns about its local x axis without end, 10 degrees every 0.1 seconds,
// its y and z angles held at 90 and -90.
class FanRotator2 final : public Component {
  public:
    static constexpr float STEP_DEGREES = 10.0f;
    static constexpr double STEP_SECONDS = 0.1;
    static constexpr float HELD_Y = 90.0f;
    static constexpr float HELD_Z = -90.0f;

    void OnSceneStart() override;
    static glm::vec3 NextTurn(const glm::vec3& angles);
};

}  // namespace telvanor
