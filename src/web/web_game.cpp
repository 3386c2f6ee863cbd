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

bool WebGame::OnGameScreen() {
    return ButtonHandler::PlayPressed;
}

void WebGame::PressFocusedOrPrimary() {
    if (!focus_.Press()) {
        PressTappable(Scene().uiButtons, {names::NEXT_BUTTON, names::PLAY_BUTTON});
    }
}

std::string WebGame::Spoken(const std::map<std::string, std::int32_t>& prefs) {
    const auto floor = prefs.find(std::string(keys::CURRENT_FLOOR));
    return SpokenState(Scene(), GetRuntime().GetScene(), floor == prefs.end() ? 0 : floor->second);
}

std::string WebGame::Dump(std::int64_t frame, const std::map<std::string, std::int32_t>& prefs) {
    SimTrace trace(nullptr, false);
    trace.SetStamp(frame, GetRuntime().Clock().Time());
    JsonLine line = trace.Begin("dump");
    WriteStateDump(line, Scene(), GetRuntime().GetScene(), prefs);
    line.EndObject();
    return line.Str();
}

}  // namespace telvanor
