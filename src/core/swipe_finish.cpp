#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "floor/window_looks.h"
#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "rules/win_dialog_rule.h"
#include "services/logger.h"
#include "ui/button_handler.h"
#include "ui/sound_manager.h"

// The swipe controller's finish path: the check at the end of a tick, the shine of a clean
// floor, the progress it records and the win dialog of the floor's kind.

namespace telvanor {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void PlayWinSound(SoundManager& sounds, WinSound sound) {
    switch (sound) {
        case WinSound::Building:
            sounds.Source2Building();
            return;
        case WinSound::Floor:
            sounds.Source2Floor();
            return;
        case WinSound::EmptyFloor:
            sounds.Source2EmptyFloor();
            return;
    }
}

constexpr std::string_view COMPLETED_TEXT = "Completed!";
constexpr std::string_view UNLOCKED_TEXT = "Unlocked!";
constexpr std::string_view GO_CAPTION = "Go";

// The pop-up's scales and times.
constexpr float SLIDER_HEAD_SCALE = 1.5f;
constexpr float SLIDER_HEAD_SECONDS = 0.5f;
constexpr float SLIDER_HEAD_BACK_SECONDS = 0.2f;
constexpr float DIALOG_OVERSHOOT_SCALE = 1.2f;
constexpr float DIALOG_OVERSHOOT_SECONDS = 0.25f;
constexpr float DIALOG_SETTLE_SECONDS = 0.125f;
constexpr float STATUS_START_SCALE = 4.0f;
constexpr float STATUS_SECONDS = 0.15f;
constexpr float NEXT_HIDE_SECONDS = 0.01f;
constexpr float NEXT_OVERSHOOT_SCALE = 1.1f;
constexpr float NEXT_SECONDS = 0.1f;

std::int32_t ClampedDifference(std::int32_t later, std::int32_t earlier) {
    const std::int64_t seconds = std::int64_t{later} - earlier;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- Finish path and win dialog

void SwipeController::FinishPath() {
    if (!checkWin) {
        return;
    }
    checkWin = false;
    const int floorNumber = CurrentFloor();
    finished = Object().GetComponent<FloorController>()->CheckFinish(floorNumber);
    if (!finished) {
        return;
    }
    finished = false;
    acceptInput = false;

    // CheckFinish found the floor object, so it is there.
    const GameObject* floor = GetScene().Find(names::FloorObjectName(floorNumber));
    for (GameObject* object : Scene::ActiveDescendants(*floor)) {
        if (!Contains(object->Tag(), tags::CLEAN_WINDOW)) {
            continue;
        }
        // The window's own copy, so the shared clean look never shines.
        if (auto* renderer = object->GetComponent<MeshRenderer>()) {
            StartSequence(shineRoutine(renderer->OwnMaterial(), FINISH_SHINE_DURATION));
        }
    }

    // Once per floor: Next raises oneTimer again. A floor found finished while the dialog of
    // the one before is on its way (already all clean) only shines.
    if (oneTimer) {
        FigureAnimationOf(*cleaner).Play(std::string(clips::CELEBRATION));
        oneTimer = false;
        StartSequence(BringWinDialog());
    }
}

Sequence SwipeController::BringWinDialog() {
    const int floor = RecordFinishedFloor();
    const bool popsUp = DressWinDialog(floor);
    co_await Wait(WIN_DIALOG_DELAY);

    if (!popsUp) {
        ButtonHandler::pastFloor = true;
        winDialogActive = false;
        co_return;
    }

    TweenSystem& tweens = GetRuntime().Tweens();
    tweens.Scale(*sliderHead, SLIDER_HEAD_SCALE, SLIDER_HEAD_SECONDS);
    winDialog->GetTransform().SetLocalScale(glm::vec3(0.0f));
    winDialog->SetActive(true);
    for (GameObject* part : {sliderObj1, sliderObj2, sliderObj3, sliderObj4, sliderObj5}) {
        part->SetActive(false);
    }
    completedText->SetActive(false);
    nextBtn->SetActive(false);
    tweens.Scale(*nextBtn, 0.0f, NEXT_HIDE_SECONDS);
    completedText->GetTransform().SetLocalScale(glm::vec3(STATUS_START_SCALE));
    tweens.Scale(*winDialog, DIALOG_OVERSHOOT_SCALE, DIALOG_OVERSHOOT_SECONDS);
    co_await Wait(DIALOG_OVERSHOOT_SECONDS);

    tweens.Scale(*winDialog, 1.0f, DIALOG_SETTLE_SECONDS);
    co_await Wait(DIALOG_SETTLE_SECONDS);

    finishAnimation->SetActive(true);
    completedText->SetActive(true);
    tweens.Scale(*completedText, 1.0f, STATUS_SECONDS);
    co_await Wait(STATUS_SECONDS);

    nextBtn->SetActive(true);
    tweens.Scale(*nextBtn, NEXT_OVERSHOOT_SCALE, NEXT_SECONDS);
    co_await Wait(NEXT_SECONDS);

    tweens.Scale(*nextBtn, 1.0f, NEXT_SECONDS);
    tweens.Scale(*sliderHead, 1.0f, SLIDER_HEAD_BACK_SECONDS);
    co_await Wait(NEXT_SECONDS);
    // The dialog stays up, input off, until Next.
}

int SwipeController::RecordFinishedFloor() {
    Object().GetComponent<ButtonHandler>()->backBtn->SetActive(false);
    Platform& platform = GetRuntime().GetPlatform();
    PreferenceStore& store = platform.preferences;
    const std::int32_t now = TimeStampNow(platform.clock);

    const std::int32_t level = store.GetInt(keys::CURRENT_LEVEL);
    const std::int32_t started = store.GetInt(keys::LevelStartTime(level));
    store.SetInt(keys::LevelEndTime(level), now);
    // A run without the logger (tools, tests of one controller) still finishes floors.
    Logger* logger = Logger::instance;
    if (logger != nullptr) {
        // Left out when the level before was never finished: the figure would be the seconds
        // since 1970.
        if (const auto sinceLast = SecondsSinceLastLevel(store, level, now)) {
            logger->LogTimeSinceLastLevel(*sinceLast);
        }
        logger->LogLevelPlayTime(ClampedDifference(now, started));
    }
    winDialogActive = true;
    ReportFinish(store.GetInt(keys::CURRENT_FLOOR));
    if (store.GetInt(keys::HAPTIC) == 1) {
        platform.device.Vibrate();
    }

    // The floor, the move past it and the building's end go to the store as one change, so
    // that a finished floor is never left the one to play next.
    const int floor = store.GetInt(keys::CURRENT_FLOOR);
    std::vector<PreferenceWrite> finish{{keys::FinishedFloor(floor), 1},
                                        {std::string(keys::CURRENT_FLOOR), floor + 1}};
    if (WinDialogFor(floor).raisesBuilding) {
        finish.push_back(
            {std::string(keys::CURRENT_BUILDING), store.GetInt(keys::CURRENT_BUILDING) + 1});
    }
    store.SetInts(finish);
    return floor;
}

void SwipeController::ReportFinish(int floor) {
    GetRuntime().GetPlatform().log.Write("complete event send");
    if (Logger* logger = Logger::instance) {
        logger->NewProgressionEvent(ProgressionStatus::Complete, "floor" + std::to_string(floor));
    }
}

bool SwipeController::DressWinDialog(int floor) {
    dialogTxt->text = COMPLETED_TEXT;
    dialogBGImg->sprite = normalBg;
    dialogBtnImg->sprite = normalBtn;
    // Only an unlock says "Go"; every other dialog leads on to what the scene's caption says.
    dialogBtnTxt->text = sceneCaption_;

    const WinDialogLooks looks = WinDialogFor(floor);
    // A building's end was stored with the floor's finish (RecordFinishedFloor).
    if (looks.showsTitle) {
        winText->text = looks.title;
    }
    if (looks.unlocksEpic) {
        dialogTxt->text = UNLOCKED_TEXT;
        dialogBtnTxt->text = GO_CAPTION;
        dialogBGImg->sprite = epicBg;
        dialogBtnImg->sprite = epicBtn;
    }
    PlayWinSound(*Object().GetComponent<SoundManager>(), looks.sound);
    GameObject* effects[] = {confetti, confetti2, confettiFountaion};
    for (int i = 0; i < looks.effects; ++i) {
        if (auto* particles = effects[i]->GetComponent<ParticleSystem>()) {
            particles->Play();
        }
    }
    return looks.popsUp;
}

}  // namespace telvanor
