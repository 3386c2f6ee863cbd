#include "web/web_game.h"

#include <string>

#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "scene/spoken_state.h"
#include "sim/sim_trace.h"
#include "sim/state_dump.h"
#include "ui/button_handler.h"

namespace telvanor {

WebGame::WebGame(Platform& platform, WebInput& input) : platform_(platform), input_(input) {}

std::string WebGame::Build(const std::filesystem::path& floorsFile, const SceneSettings& settings) {
    const FloorsFile floors = LoadGameFloors(floorsFile, {});
    if (!floors.Ok()) {
        return floors.errors.front();
    }
    runtime_.SetPlatform(platform_);
    scene_ = BuildGameScene(runtime_.GetScene(), floors.floors, settings);
    return {};
}

void WebGame::Frame(double time) {
    // The runtime presses the buttons of the frame's taps before its ticks (ButtonTaps).
    input_.BeginFrame();
    runtime_.RunFrame(time);
}

bool WebGame::PressBack() {
    return PressTappable(scene_.uiButtons, {names::BACK_BUTTON});
}

bool WebGame::OnGameScreen() {
    return ButtonHandler::PlayPressed;
}

void WebGame::PressFocusedOrPrimary() {
    if (!focus_.Press()) {
        PressTappable(scene_.uiButtons, {names::NEXT_BUTTON, names::PLAY_BUTTON});
    }
}

std::string WebGame::Spoken(const std::map<std::string, std::int32_t>& prefs) {
    const auto floor = prefs.find(std::string(keys::CURRENT_FLOOR));
    return SpokenState(scene_, runtime_.GetScene(), floor == prefs.end() ? 0 : floor->second);
}

std::string WebGame::Dump(std::int64_t frame, const std::map<std::string, std::int32_t>& prefs) {
    SimTrace trace(nullptr, false);
    trace.SetStamp(frame, runtime_.Clock().Time());
    JsonLine line = trace.Begin("dump");
    WriteStateDump(line, scene_, runtime_.GetScene(), prefs);
    line.EndObject();
    return line.Str();
}

}  // namespace telvanor
