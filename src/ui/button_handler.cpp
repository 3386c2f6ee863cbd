/*
 * Turns button presses into changes of the stored floor and building, flags and timed sequences.
 * Play and Next read the stored position, hand it to PlayRule or NextRule and carry out the step
 * they get back; any new position is stored before the sequences that read it go on. The camera,
 * cleaner and swipe controllers are steered through their static flags and fields as well as by
 * calls. Handlers return at once, while slides and waits run on in sequences, so Next and Back
 * first stop this component's own sequences before starting new ones.
 */
#include "ui/button_handler.h"

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/play_route.h"
#include "rules/preference_keys.h"
#include "services/logger.h"
#include "ui/camera_controller.h"

namespace telvanor {

namespace {

// Serves both as the length of the slide and as the wait in the sequences that start it, so that
// what follows begins when the buttons have arrived.
constexpr double MENU_TWEEN_SECONDS = 0.5;
constexpr double FINISH_DIALOG_SECONDS = 0.1;

// The menu buttons' local heights on the two screens.
struct ButtonRow {
    // A pointer to member, so that one constant table can name the buttons of whichever handler
    // walks it.
    GameObject* ButtonHandler::*button;
    float home;
    float game;
};

}  // namespace

// What Toggle needs to know of one switch; the member pointers let the same code serve vibration
// and sound.
struct ButtonHandler::Switch {
    std::string_view key;
    GameObject* ButtonHandler::*button;
    std::string ButtonHandler::*offSprite;
    std::string ButtonHandler::*onSprite;
    const char* buttonName;
};

namespace {

// On the way to the game every row moves down: Play goes from -625 to -1500 and leaves, while Back
// goes from 1200 to 900 and comes in.
const ButtonRow BUTTON_ROWS[] = {
    {&ButtonHandler::vibratoBtn, -835.0f, -1500.0f}, {&ButtonHandler::soundBtn, -835.0f, -1500.0f},
    {&ButtonHandler::playBtn, -625.0f, -1500.0f},    {&ButtonHandler::backBtn, 1200.0f, 900.0f},
    {&ButtonHandler::privacyBtn, -950.0f, -1500.0f},
};

}  // namespace

void ButtonHandler::ResetFlags() {
    PlayPressed = false;
    pastFloor = false;
}

// This lookup and the two below need the controller to sit on the same object as this component.
CameraController& ButtonHandler::Camera() const {
    return *Object().GetComponent<CameraController>();
}
SwipeController& ButtonHandler::Swipe() const {
    return *Object().GetComponent<SwipeController>();
}
FloorController& ButtonHandler::Floor() const {
    return *Object().GetComponent<FloorController>();
}

void ButtonHandler::ReportUi(const char* screenName, const char* buttonName) {
    // A run without the logger (a tool, a test of one controller) still plays.
    if (Logger* logger = Logger::instance) {
        logger->LogUiInteraction(screenName, buttonName);
    }
}

void ButtonHandler::OnSceneStart() {
    oneTimer = true;
    GetRuntime().GetPlatform().device.KeepScreenAwake(true);
    PlayPressed = false;
    ShowSwitchSprites();
}

// Only a stored 1 shows the "yes" sprite; 0 and any other value show the "no" sprite.
void ButtonHandler::ShowSwitchSprites() {
    const PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    vibratoBtn->GetComponent<Image>()->sprite =
        store.GetInt(keys::HAPTIC) == 1 ? yesVibrato : noVibrato;
    soundBtn->GetComponent<Image>()->sprite = store.GetInt(keys::SOUND) == 1 ? yesSound : noSound;
}

void ButtonHandler::Tick() {
    // The flag is lowered first, so one finished floor gives one Next. OnNextClicked is called
    // directly because OnNextPressed would insist on a win dialog being up.
    if (pastFloor) {
        pastFloor = false;
        OnNextClicked();
    }
}

void ButtonHandler::OnPlayPressed() {
    ReportUi("screenHome", "buttonPlay");
    PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    const PlayStart start =
        PlayRule(store.GetInt(keys::CURRENT_FLOOR), store.GetInt(keys::CURRENT_BUILDING));
    // Stored now because Play, which starts after the menu slide, reads the position from the
    // store again rather than taking it from here.
    if (start.movesPlay) {
        store.SetInt(keys::CURRENT_BUILDING, start.building);
        store.SetInt(keys::CURRENT_FLOOR, start.floor);
        SetCraneParts(start.craneParts);
    }
    if (start.changesBuilding) {
        // The view stays on the building left until the camera flies to the floor; the crane
        // goes ahead at once, before the cleaner hanging from it sets off.
        CameraController& camera = Camera();
        camera.currentBuild = start.building;
        camera.PlaceCraneAt(start.building);
        Floor().NewFloor();
    }
    if (oneTimer) {
        oneTimer = false;
        CleanerController::startCleanerAnim = true;
    }
    StartSequence(SendMenuParts());
}

void ButtonHandler::SetCraneParts(CraneParts parts) {
    // Without this early return, Unchanged would fail the comparisons below and hide both parts.
    if (parts == CraneParts::Unchanged) {
        return;
    }
    cranePart1->SetActive(parts == CraneParts::Shown);
    cranePart2->SetActive(parts == CraneParts::Shown);
}

void ButtonHandler::MoveMenuButtons(bool home) {
    TweenSystem& tweens = GetRuntime().Tweens();
    for (const ButtonRow& row : BUTTON_ROWS) {
        tweens.MoveAxis(*(this->*row.button), Axis::Y, home ? row.home : row.game,
                        MENU_TWEEN_SECONDS, Space::Local);
    }
}

// Play starts only after the 0.5 s slide; stopping this component's sequences during the wait
// means it never starts.
Sequence ButtonHandler::SendMenuParts() {
    MoveMenuButtons(false);
    co_await Wait(MENU_TWEEN_SECONDS);
    StartSequence(Play());
}

Sequence ButtonHandler::Play() {
    SwipeController::winDialogActive = false;
    // The frame's wait lets the handler that started this finish first, so NewFloor in
    // OnNextClicked has run before the store is read.
    co_await NextFrame();

    Platform& platform = GetRuntime().GetPlatform();
    const int floor = platform.preferences.GetInt(keys::CURRENT_FLOOR);
    const int building = platform.preferences.GetInt(keys::CURRENT_BUILDING);
    platform.log.Write("current:" + std::to_string(floor) + "," + std::to_string(building));
    platform.log.Write("currentFloor:" + std::to_string(floor));
    PlayPressed = true;

    // MoveToFloor raises moveCleaner itself; an epic floor gets no camera travel here, so its
    // branch raises the flag directly. A floor of neither kind moves nothing.
    if (catalogue::IsRegularFloor(floor)) {
        CameraController& camera = Camera();
        camera.building = catalogue::BuildingOfFloor(floor);
        camera.floor = catalogue::PositionInBuilding(floor);
        camera.StartSequence(camera.MoveToFloor(camera.building, camera.floor));
    } else if (catalogue::IsEpicFloor(floor)) {
        CameraController::moveCleaner = true;
    }
}

void ButtonHandler::ShowSliders(bool shown) {
    SwipeController& swipe = Swipe();
    for (GameObject* slider : {swipe.sliderObj1, swipe.sliderObj2, swipe.sliderObj3,
                               swipe.sliderObj4, swipe.sliderObj5}) {
        slider->SetActive(shown);
    }
}

int ButtonHandler::StoredBuildingOnShow() const {
    return BuildingOnShow(GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_BUILDING));
}

// Back to the home screen at the stored building (the last one once the game is finished).
void ButtonHandler::ReturnHome() {
    StartSequence(BringMenuParts());
    CameraController& camera = Camera();
    camera.StartSequence(camera.MoveToBuilding(StoredBuildingOnShow()));
}

void ButtonHandler::OnNextPressed() {
    if (SwipeController::winDialogActive) {
        OnNextClicked();
    }
}

void ButtonHandler::OnNextClicked() {
    backBtn->SetActive(true);
    ShowSliders(true);
    ReportUi("screenGame", "buttonNext");
    SwipeController::winDialogActive = false;
    CleanerController::oneTimer = true;
    SwipeController::oneTimer = true;
    SwipeController::acceptInput = true;
    // Must come before the dialog's sequence starts, or it would stop that one too.
    StopAllSequences();
    StartSequence(SendFinishDialog());
    Swipe().finishAnimation->SetActive(false);

    // Into or out of an epic building: back to the home screen at the building now stored.
    PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    const NextStep step = NextRule(store.GetInt(keys::CURRENT_FLOOR));
    // Only the detour cases write a new position here; the others use the one already stored.
    // Nowhere starts no travel, yet the dialog still closes and NewFloor still runs.
    switch (step.goes) {
        case NextGoes::IntoDetour:
        case NextGoes::OutOfDetour: {
            store.SetInt(keys::CURRENT_BUILDING, step.building);
            store.SetInt(keys::CURRENT_FLOOR, step.floor);
            if (step.hidesProgressBar) {
                // Undoes the ShowSliders(true) made at the top for every Next.
                ShowSliders(false);
            }
            SetCraneParts(step.craneParts);
            CameraController& camera = Camera();
            camera.currentBuild = step.building;
            StartSequence(BringMenuParts());
            PlayPressed = false;
            camera.StartSequence(camera.MoveToBuilding(camera.currentBuild));
            break;
        }
        case NextGoes::HomeScreen:
            ReturnHome();
            break;
        case NextGoes::NextFloor:
            // The next floor of the same building, without the home screen.
            StartSequence(Play());
            CameraController::moveCleaner = true;
            break;
        case NextGoes::Nowhere:
            break;
    }
    Floor().NewFloor();
}

Sequence ButtonHandler::BringMenuParts() {
    // Lowered before the slide, whereas Play raises it only after the slide out.
    PlayPressed = false;
    MoveMenuButtons(true);
    co_await Wait(MENU_TWEEN_SECONDS);
}

void ButtonHandler::OnBackPressed() {
    ReportUi("screenGame", "buttonBack");
    // Back shows while the menu buttons still slide away: a Play still to come must not take
    // the game screen back after it. A finish dialog cut short still goes.
    StopAllSequences();
    // If Back comes 0.05 s into the 0.1 s shrink, the stop above has cut the wait and the dialog
    // is still active, so it is sent away again.
    if (finishDialog->ActiveSelf()) {
        StartSequence(SendFinishDialog());
    }
    CleanerController::oneTimer = true;
    // Set at once, ahead of the camera's travel. Back itself stores nothing, so the position to
    // play stays as it was.
    Camera().currentBuild = StoredBuildingOnShow();
    ReturnHome();
}

Sequence ButtonHandler::SendFinishDialog() {
    GetRuntime().Tweens().Scale(*finishDialog, 0.0f, FINISH_DIALOG_SECONDS);
    co_await Wait(FINISH_DIALOG_SECONDS);
    finishDialog->SetActive(false);
}

// The off sprite comes before the on sprite, as in Switch.
const ButtonHandler::Switch ButtonHandler::VIBRATION_SWITCH = {
    keys::HAPTIC, &ButtonHandler::vibratoBtn, &ButtonHandler::noVibrato, &ButtonHandler::yesVibrato,
    "buttonVibration"};
const ButtonHandler::Switch ButtonHandler::SOUND_SWITCH = {keys::SOUND, &ButtonHandler::soundBtn,
                                                           &ButtonHandler::noSound,
                                                           &ButtonHandler::yesSound, "buttonSound"};

void ButtonHandler::OnVibratoClicked() {
    Toggle(VIBRATION_SWITCH);
}
void ButtonHandler::OnSoundClicked() {
    Toggle(SOUND_SWITCH);
}

void ButtonHandler::Toggle(const Switch& which) {
    ReportUi("screenHome", which.buttonName);
    PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    Image& image = *(this->*which.button)->GetComponent<Image>();
    // Only 0 and 1 are switch positions; any other stored value is left alone.
    const int value = store.GetInt(which.key);
    // The store is written before the sprite changes, so if SetInt throws, the picture still
    // matches the value kept. A stored 1 becomes 0 with the off sprite; a stored 2 is reported as
    // a press but changes neither.
    if (value == 1) {
        store.SetInt(which.key, 0);
        image.sprite = this->*which.offSprite;
    } else if (value == 0) {
        store.SetInt(which.key, 1);
        image.sprite = this->*which.onSprite;
    }
}

void ButtonHandler::OnPrivacyPolicy() {
    // The path begins with a slash, so the base address is given without one at its end.
    GetRuntime().GetPlatform().device.OpenUrl(privacyPolicyBaseAddress + PRIVACY_POLICY_PATH);
}

}  // namespace telvanor
