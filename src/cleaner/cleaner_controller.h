#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/sequence.h"

namespace telvanor {

class AnimationPlayer;
class GameObject;

// Brings the cleaner figure to each floor's start window, watches the player's idle time
// for the finish check, and shows the tutorial hand to players who wait.
//
// When `CameraController::moveCleaner` is raised, `MoveToFloor` slides the figure to the
// start window of "currentFloor", reports the floor's start to the analytics services,
// stamps its start time and raises `startTheGame`, which lets swipes move the cleaner. On the
// game screen with no win dialog, every frame more than half a second after the last
// activity (`startTime`) raises `SwipeController::checkWin`, and after three idle seconds the
// tutorial hand strokes down and then right, again and again while the player waits.
//
// It sits on the main camera's object, next to the `SoundManager` it plays the
// between-floors sound on. At scene start it initialises the social network's client, which
// the logger sends its level event through.
class CleanerController final : public Component {
  public:
    // Scene-supplied.
    GameObject* cleaner = nullptr;     // the figure: animation player, box-shaped volumes
    GameObject* tutoHand = nullptr;    // the hand image, inside tutoParent
    GameObject* tutoParent = nullptr;  // the tutorial overlay

    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool startTheGame = false;      // the cleaner has reached its first floor
    static inline bool startCleanerAnim = false;  // start the working animation
    static inline float startTime = 0.0f;         // game time of the last activity, seconds
    static inline bool oneTimer = true;           // the between-floors sound may play
    static inline bool swipeTutorial = true;      // no tutorial sequence is running

    static void ResetFlags();

    static constexpr double TRAVEL_SECONDS = 1.2;
    // Idle time, since `startTime`, after which the finish check is asked for on every frame.
    static constexpr double CHECK_WIN_IDLE_SECONDS = 0.5;
    // Idle time after which the tutorial hand shows.
    static constexpr double TUTORIAL_IDLE_SECONDS = 3.0;
    // Where the figure hangs in front of its start window: below it and towards the viewer.
    static constexpr float START_DROP = 1.25f;
    static constexpr float START_STANDOFF = 1.0f;

    void OnSceneStart() override;
    void Tick() override;

    // Puts the figure at once at the jump position of regular buildings 1 to 10; any other
    // number leaves it where it is. Nothing in the game calls it; a scene may bind it to a
    // control.
    void JumpToBuilding(int buildingTarget);

    // The travel to the start window of "currentFloor" (started by the tick). It writes the
    // floor to "currentLevel" before it stamps L + "startTime", so that the level number L of
    // the timing keys and the level events is the floor being played.
    Sequence MoveToFloor();
    // One round of the tutorial hand: a stroke down, then a tilted stroke to the right.
    Sequence Tutorial();

  private:
    AnimationPlayer& FigureAnimation() const;
    // In front of the floor's start window, or the world origin when the floor has no start
    // window, the window is not in the scene, or the floor object is not.
    glm::vec3 TravelTarget(int floor) const;
    void WatchIdleTime();
};

// The cleaner figure's animation player: the figure's own, else the first of its active parts
// (its body) in hierarchy order. A figure without one is a scene fault: std::logic_error.
AnimationPlayer& FigureAnimationOf(GameObject& figure);

// The start window's name of a floor ("2,3"), or nothing for a floor without one.
std::optional<std::string> StartWindowName(int floor);

// Where JumpToBuilding puts the cleaner, per regular building.
struct BuildingJump {
    int building;
    float x;
    float y;
    float z;
};
inline constexpr BuildingJump BUILDING_JUMPS[] = {
    {1, -4.7f, 27.05f, 2.15f},     {2, 10.11f, 36.55f, 2.15f},   {3, 25.47f, 46.7f, 2.15f},
    {4, 44.7f, 73.69f, 2.15f},     {5, 67.77f, 86.99f, 2.15f},   {6, 88.9f, 125.3f, 2.15f},
    {7, 111.54f, 144.12f, 2.15f},  {8, 135.75f, 156.51f, 2.15f}, {9, 164.24f, 172.6f, 2.15f},
    {10, 195.04f, 188.13f, 2.15f},
};

}  // namespace telvanor
