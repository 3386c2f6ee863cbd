#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace telvanor {

class GameClock;
class GameObject;
class Transform;

enum class Space { World, Local };
enum class Axis { X = 0, Y = 1, Z = 2 };

// The easing every tween uses: fast start, gentle arrival (quadratic ease-out).
float DefaultEase(float t);

// Timed changes of transforms: moves (world or local, one axis or all), local Euler
// rotation the short way, and scale (uniform or one axis). A tween starts from the value
// the transform has when it is made and reaches its target once its duration has passed;
// a duration of zero or less reaches the target at once. Tweens run on by themselves; a
// tween whose object leaves the scene ends with it. Two tweens on the same value both run,
// and the one made later wins in each frame.
class TweenSystem {
  public:
    explicit TweenSystem(const GameClock& clock) : clock_(&clock) {}

    void Move(GameObject& object, const glm::vec3& target, double seconds,
              Space space = Space::World);
    void MoveAxis(GameObject& object, Axis axis, float target, double seconds,
                  Space space = Space::World);
    void Rotate(GameObject& object, const glm::vec3& localEulerTarget, double seconds);
    void Scale(GameObject& object, const glm::vec3& target, double seconds);
    void Scale(GameObject& object, float uniformTarget, double seconds) {
        Scale(object, glm::vec3(uniformTarget), seconds);
    }
    void ScaleAxis(GameObject& object, Axis axis, float target, double seconds);

    // The angles a spin's next turn heads for, given those its last turn landed on.
    using NextTurn = glm::vec3 (*)(const glm::vec3& angles);

    // Turns the object's local angles without end, one turn of `stepSeconds` (more than zero)
    // after another, each eased like a Rotate: the first from the angles the object has now,
    // each later one from where the one before landed, each the short way towards
    // `next(its starting angles)` and landing exactly there. A turn ends in the first frame
    // at or past its seconds and the next one starts in that frame, as a sequence that waits
    // out each turn and then rotates again would. Nothing is written while nobody looks:
    // the angles are worked out when the transform is read, as they stand after the latest
    // Update (a value set on them directly holds until the next Update).
    void Spin(GameObject& object, NextTurn next, double stepSeconds);

    // Ends every tween of the object where it stands, its spin too.
    void KillTweensOf(GameObject& object);

    // Advances every tween to the clock's time (once per frame).
    void Update();

    std::size_t ActiveCount() const { return tweens_.size() - killed_ + spins_.size(); }

  private:
    enum class Kind { WorldPosition, LocalPosition, LocalRotation, LocalScale };
    struct Tween {
        GameObject* object;  // nullptr: killed, dropped at the next Update
        Kind kind;
        unsigned axisMask;  // bit per axis that the tween drives
        glm::vec3 from;
        glm::vec3 to;      // the end of the path (for a turn: from plus the short turn)
        glm::vec3 target;  // the value written when the tween ends
        double start;
        double seconds;
    };

    struct Spinning {
        GameObject* object;
        NextTurn next;
        glm::vec3 from;  // the turn under way, as a Rotate tween holds it
        glm::vec3 to;
        glm::vec3 target;
        double start;
        double seconds;
        std::uint64_t begunIn;    // the Update in whose frame the turn began
        std::uint64_t settledIn;  // the Update whose angles the transform holds
        // Whether the transform may keep a matrix worked out from the angles (set when one is
        // worked out), so that an Update drops it; kept here, beside the clock's figures, so
        // that a fan nobody reads costs the Update no look at its transform.
        bool matrixKept;
    };

    friend class Transform;
    void Add(GameObject& object, Kind kind, unsigned axisMask, glm::vec3 to, double seconds);
    static void BeginTurn(Spinning& spin, glm::vec3 from, double now);
    // Writes the spin's angles after the latest Update into its transform, unless it has them.
    void Settle(const Transform& transform);
    void MarkSettled(const Transform& transform);
    void NoteMatrixKept(const Transform& transform);
    void EndSpin(Transform& transform);
    static glm::vec3 Read(const GameObject& object, Kind kind);
    static void Write(GameObject& object, Kind kind, unsigned axisMask, const glm::vec3& value);

    const GameClock* clock_;
    std::vector<Tween> tweens_;
    std::size_t killed_ = 0;       // tweens in tweens_ killed since the last Update
    std::vector<Spinning> spins_;  // each transform knows its place here
    std::uint64_t updates_ = 0;
    double updatedAt_ = 0.0;  // the clock's time at the latest Update
};

}  // namespace telvanor
