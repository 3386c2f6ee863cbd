#include "cleaner/cleaner_controller.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/swipe_controller.h"
#include "platform/animation.h"
#include "platform/contacts.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/sequence_guard.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "rules/start_windows.h"
#include "services/logger.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"
#include "ui/sound_manager.h"

namespace telvanor {

namespace {

// The tutorial hand's two strokes, in the overlay's local units: where each begins, its tilt
// about z in degrees, and the axis and value it slides to.
struct HandStroke {
    float startX;
    float startY;
    float tilt;
    Axis axis;
    float target;
};
constexpr HandStroke HAND_STROKES[] = {
    {0.0f, -700.0f, 0.0f, Axis::Y, -800.0f},     // down
    {-125.0f, -750.0f, 45.0f, Axis::X, 125.0f},  // to the right, tilted
};
constexpr double HAND_STROKE_SECONDS = 1.0;

// More than `seconds` since the stamp; a difference within the clock's margin of `seconds`
// is not more, so the answer does not hang on how a frame time rounds.
bool MoreThan(double since, double seconds) {
    return since > seconds + TIME_EPSILON;
}

}  // namespace

void CleanerController::ResetFlags() {
    startTheGame = false;
    startCleanerAnim = false;
    startTime = 0.0f;
    oneTimer = true;
    swipeTutorial = true;
}

std::optional<std::string> StartWindowName(int floor) {
    const std::optional<GridCell> cell = StartWindow(floor);
    if (!cell) {
        return std::nullopt;
    }
    return names::WindowName(cell->row, cell->column);
}

void CleanerController::OnSceneStart() {
    GetRuntime().GetPlatform().social.Initialize();
}

void CleanerController::Tick() {
    if (CameraController::moveCleaner) {
        CameraController::moveCleaner = false;
        StartSequence(MoveToFloor());
    }
    if (startCleanerAnim) {
        FigureAnimation().Play(std::string(clips::WORK));
        startCleanerAnim = false;
    }
    WatchIdleTime();
}

void CleanerController::WatchIdleTime() {
    const double idle = GetRuntime().Clock().Time() - static_cast<double>(startTime);
    const bool onFloor = ButtonHandler::PlayPressed && !SwipeController::winDialogActive;
    if (onFloor && MoreThan(idle, CHECK_WIN_IDLE_SECONDS)) {
        SwipeController::checkWin = true;
    }
    if (onFloor && MoreThan(idle, TUTORIAL_IDLE_SECONDS)) {
        if (swipeTutorial) {
            swipeTutorial = false;
            tutoParent->SetActive(true);
            StartSequence(Tutorial());
        }
    } else {
        tutoParent->SetActive(false);
    }
}

AnimationPlayer& CleanerController::FigureAnimation() const {
    return FigureAnimationOf(*cleaner);
}

AnimationPlayer& FigureAnimationOf(GameObject& figure) {
    // The player may sit on the figure itself or on a part of it, such as its body.
    if (auto* own = figure.GetComponent<AnimationPlayer>()) {
        return *own;
    }
    for (GameObject* part : Scene::ActiveDescendants(figure)) {
        if (auto* player = part->GetComponent<AnimationPlayer>()) {
            return *player;
        }
    }
    throw std::logic_error("the cleaner figure has no animation player");
}

glm::vec3 CleanerController::TravelTarget(int floor) const {
    const std::optional<std::string> window = StartWindowName(floor);
    if (!window) {
        return glm::vec3(0.0f);
    }
    // A floor that is not in the scene (317 after the last one) has no window to go to either.
    const GameObject* floorObject = GetScene().Find(names::FloorObjectName(floor));
    if (floorObject == nullptr) {
        return glm::vec3(0.0f);
    }
    std::optional<glm::vec3> found;
    for (const GameObject* object : Scene::ActiveDescendants(*floorObject, true)) {
        if (object->Tag().find(tags::WINDOW) != std::string::npos && object->Name() == *window) {
            found = object->GetTransform().Position();  // the last match wins
        }
    }
    if (!found) {
        return glm::vec3(0.0f);
    }
    return {found->x, found->y - START_DROP, found->z - START_STANDOFF};
}

Sequence CleanerController::MoveToFloor() {
    Platform& platform = GetRuntime().GetPlatform();
    const int floor = platform.preferences.GetInt(keys::CURRENT_FLOOR);
    // The level number is the floor being played, so the start stamp, the end stamp and the
    // level events all name this floor.
    platform.preferences.SetInt(keys::CURRENT_LEVEL, floor);
    const int level = platform.preferences.GetInt(keys::CURRENT_LEVEL);
    platform.preferences.SetInt(keys::LevelStartTime(level), TimeStampNow(platform.clock));
    startTime = static_cast<float>(GetRuntime().Clock().Time());
    platform.log.Write("start event send");

    const std::string floorName = "floor" + std::to_string(floor);
    // A run without the logger (a tool, a test of this controller) still plays.
    if (Logger* logger = Logger::instance) {
        logger->NewProgressionEvent(ProgressionStatus::Start, floorName);
        logger->LogAchieveLevelEvent(floorName);
    }
    platform.attribution.SendRichEvent("af_level_achieved",
                                       {{"levelCompleted", std::to_string(floor)}});

    if (oneTimer) {
        oneTimer = false;
        Object().GetComponent<SoundManager>()->Source2BetweenFlors();
    }

    // The figure passes other floors' windows on its way: no contacts while it travels. The
    // volumes come back when it arrives, and also when the travel is stopped on the way.
    std::vector<BoxCollider*> volumes;
    std::vector<GameObject*> parts = Scene::ActiveDescendants(*cleaner, true);
    for (GameObject* part : parts) {
        for (const auto& component : part->Components()) {
            if (auto* box = dynamic_cast<BoxCollider*>(component.get())) {
                box->SetEnabled(false);
                volumes.push_back(box);
            }
        }
    }
    auto enableVolumes = [&volumes] {
        for (BoxCollider* box : volumes) {
            box->SetEnabled(true);
        }
    };
    SequenceGuard travelling(enableVolumes);

    GetRuntime().Tweens().Move(*cleaner, TravelTarget(floor), TRAVEL_SECONDS);
    FigureAnimation().Play(std::string(clips::TRAVEL));
    co_await Wait(TRAVEL_SECONDS);

    FigureAnimation().Play(std::string(clips::WORK));
    startTheGame = true;
    travelling.Run();
}

Sequence CleanerController::Tutorial() {
    TweenSystem& tweens = GetRuntime().Tweens();
    Transform& hand = tutoHand->GetTransform();
    for (const HandStroke& stroke : HAND_STROKES) {
        tutoHand->SetActive(false);
        // The last stroke's tween lands in this frame after this step; it must not pull the
        // hand off the new stroke's starting point.
        tweens.KillTweensOf(*tutoHand);
        hand.SetLocalPosition({stroke.startX, stroke.startY, 0.0f});
        hand.SetLocalEulerAngles({0.0f, 0.0f, stroke.tilt});
        tutoHand->SetActive(true);
        tweens.MoveAxis(*tutoHand, stroke.axis, stroke.target, HAND_STROKE_SECONDS, Space::Local);
        co_await Wait(HAND_STROKE_SECONDS);
    }
    tutoHand->SetActive(false);
    swipeTutorial = true;
}

void CleanerController::JumpToBuilding(int buildingTarget) {
    for (const BuildingJump& jump : BUILDING_JUMPS) {
        if (jump.building == buildingTarget) {
            cleaner->GetTransform().SetPosition({jump.x, jump.y, jump.z});
            return;
        }
    }
}

}  // namespace telvanor
