#pragma once

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/button_handler.h"

namespace telvanor::testing {

// Gives a button handler of a hand-built test scene the menu objects it works on: the five
// buttons with their images, the finish dialog and the two crane parts (under `crane`).
inline void GiveMenu(Scene& scene, ButtonHandler& buttons, GameObject* crane = nullptr) {
    auto button = [&](const char* name) {
        GameObject& object = scene.Create(name);
        object.AddComponent<Image>();
        return &object;
    };
    buttons.playBtn = button("playBtn");
    buttons.vibratoBtn = button("vibratoBtn");
    buttons.soundBtn = button("soundBtn");
    buttons.backBtn = button("backBtn");
    buttons.privacyBtn = button("privacyBtn");
    buttons.finishDialog = button("winDialog");
    buttons.yesVibrato = "vibration_on";
    buttons.noVibrato = "vibration_off";
    buttons.yesSound = "sound_on";
    buttons.noSound = "sound_off";
    buttons.cranePart1 = &scene.Create("cranePart1", crane);
    buttons.cranePart2 = &scene.Create("cranePart2", crane);
}

}  // namespace telvanor::testing
