#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace telvanor {

class GameClock;
class GameObject;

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

    // Ends every tween of the object where it stands.
    void KillTweensOf(GameObject& object);

    // Advances every tween to the clock's time (once per frame).
    void Update();

    std::size_t ActiveCount() const { return tweens_.size() - killed_; }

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

    void Add(GameObject& object, Kind kind, unsigned axisMask, glm::vec3 to, double seconds);
    static glm::vec3 Read(const GameObject& object, Kind kind);
    static void Write(GameObject& object, Kind kind, unsigned axisMask, const glm::vec3& value);

    const GameClock* clock_;
    std::vector<Tween> tweens_;
    std::size_t killed_ = 0;  // tweens in tweens_ killed since the last Update
};

}  // namespace telvanor
