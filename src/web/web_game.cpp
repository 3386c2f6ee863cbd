#include "web/web_game.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "core/swipe_controller.h"
#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "sim/sim_trace.h"
#include "sim/state_dump.h"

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

void WebGame::PressTaps() {
    if (scene_.canvas == nullptr) {
        return;
    }
    const float tapTravel =
        SwipeController::MIN_SWIPE_DISTANCE * static_cast<float>(input_.ScreenWidth());
    for (const FrameTouches::Lift& lift : input_.LiftedThisFrame()) {
        if (std::find(pressed_.begin(), pressed_.end(), lift.touch.fingerId) != pressed_.end()) {
            continue;
        }
        pressed_.push_back(lift.touch.fingerId);
        if (glm::distance(lift.start, lift.touch.position) >= tapTravel) {
            continue;  // a swipe, wherever it ends
        }
        const int width = input_.ScreenWidth();
        Button* down = ButtonAt(*scene_.canvas, ScreenToCanvas(lift.start, width));
        Button* up = ButtonAt(*scene_.canvas, ScreenToCanvas(lift.touch.position, width));
        if (up != nullptr && up == down) {
            up->Click();
        }
    }
}

void WebGame::Frame(double time) {
    PressTaps();
    runtime_.RunFrame(time);
    input_.BeginFrame();
    pressed_.clear();
}

void WebGame::PressBack() {
    auto it = scene_.uiButtons.find("backBtn");
    if (it != scene_.uiButtons.end() && it->second->ActiveInHierarchy()) {
        if (Button* back = it->second->GetComponent<Button>()) {
            back->Click();
        }
    }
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
