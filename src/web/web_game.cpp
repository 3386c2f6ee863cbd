/*
 * Answers the page's questions about a running game and passes its key presses on, reading the
 * live scene and runtime at each call and storing nothing of its own.
 */
#include "web/web_game.h"

#include <string>

#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "scene/spoken_state.h"
#include "scene/state_dump.h"
#include "ui/button_handler.h"

namespace telvanor {

bool WebGame::OnGameScreen() {
    return ButtonHandler::PlayPressed;
}

// The ring comes first; the named buttons are tried only when focus_.Press() reports that it
// pressed nothing.
void WebGame::PressFocusedOrPrimary() {
    if (!focus_.Press()) {
        PressTappable(Scene().uiButtons, {names::NEXT_BUTTON, names::PLAY_BUTTON});
    }
}

// A missing floor preference is passed on as 0.
std::string WebGame::Spoken(const std::map<std::string, std::int32_t>& prefs) {
    const auto floor = prefs.find(std::string(keys::CURRENT_FLOOR));
    return SpokenState(Scene(), GetRuntime().GetScene(), floor == prefs.end() ? 0 : floor->second);
}

std::string WebGame::Dump(std::int64_t frame, const std::map<std::string, std::int32_t>& prefs) {
    // Stamped as the headless runner stamps its lines (sim/sim_trace.h).
    JsonLine line;
    line.BeginObject();
    line.Key("event").Text("dump");
    line.Key("frame").Number(frame);
    line.Key("clock").Number(GetRuntime().Clock().Time());
    // Writes into the object still open, so it must stay before EndObject.
    WriteStateDump(line, Scene(), GetRuntime().GetScene(), prefs);
    line.EndObject();
    return line.Str();
}

}  // namespace telvanor
