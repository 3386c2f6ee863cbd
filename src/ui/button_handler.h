#pragma once

#include <string>

#include "platform/component.h"
#include "rules/play_route.h"

namespace telvanor {

class CameraController;
class FloorController;
class SwipeController;

// The controller of the two screens. The home screen shows a whole building with Play, the
// sound and vibration switches and the privacy page; the game screen faces one floor and, of
// the menu buttons, shows only Back. It swaps the two button layouts, starts the current
// floor (`Play`), decides after every finished floor where play goes next (the next floor of
// the building, the home screen of a new building, or into or out of an epic building), and
// keeps the two switches.
class ButtonHandler final : public Component {
  public:
    // Shared flags (one copy per run; ResetSharedFlags restores these values).
    static inline bool PlayPressed = false;  // the game screen shows (false: the home screen)
    static inline bool pastFloor = false;    // a plain floor was finished: run Next

    static void ResetFlags();

    // Scene-supplied, in declaration order.
    GameObject* playBtn = nullptr;
    GameObject* vibratoBtn = nullptr;
    GameObject* soundBtn = nullptr;
    GameObject* finishDialog = nullptr;
    GameObject* backBtn = nullptr;
    GameObject* privacyBtn = nullptr;
    std::string noVibrato;
    std::string yesVibrato;
    // Hidden on an epic building by the camera's MoveToBuilding, shown again when Next or Play
    // leaves one (CranePartsOnTravel, CranePartsOnLeaving).
    GameObject* cranePart1 = nullptr;
    GameObject* cranePart2 = nullptr;
    std::string noSound;
    std::string yesSound;
    bool oneTimer = true;  // the first Play of the run starts the cleaner's animation

    // Where the privacy page lives; the page is this address plus PRIVACY_POLICY_PATH.
    std::string privacyPolicyBaseAddress = DEFAULT_PRIVACY_POLICY_BASE_ADDRESS;
    static constexpr const char* DEFAULT_PRIVACY_POLICY_BASE_ADDRESS = "https://telvanor.example";
    static constexpr const char* PRIVACY_POLICY_PATH =
        "/sparvel/privacy_policy/privacy_policy.html";

    void OnSceneStart() override;
    void Tick() override;

    // Handlers bound to the on-screen buttons.
    void OnPlayPressed();
    // Next on the win dialog: goes on only while the dialog is up, not while it shrinks away
    // after a first Next (a key or a controller's button pressed twice quickly).
    void OnNextPressed();
    void OnNextClicked();
    void OnBackPressed();
    void OnVibratoClicked();
    void OnSoundClicked();
    void OnPrivacyPolicy();

    Sequence SendMenuParts();
    Sequence BringMenuParts();
    Sequence Play();
    Sequence SendFinishDialog();

    // Shows or hides both crane parts; Unchanged leaves them.
    void SetCraneParts(CraneParts parts);

  private:
    struct Switch;
    static const Switch VIBRATION_SWITCH;
    static const Switch SOUND_SWITCH;
    void Toggle(const Switch& which);
    void ShowSwitchSprites();
    void ShowSliders(bool shown);
    void MoveMenuButtons(bool home);
    void ReturnHome();
    int StoredBuildingOnShow() const;
    void ReportUi(const char* screenName, const char* buttonName);

    CameraController& Camera() const;
    SwipeController& Swipe() const;
    FloorController& Floor() const;
};

}  // namespace telvanor
