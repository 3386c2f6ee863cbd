/*
 * Loads the floors, builds the scene on the runtime and runs its frames. Build has to succeed
 * before a frame runs, since each frame uses the canvas it made.
 */
#include "host/host_game.h"

#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/scene_names.h"

namespace telvanor {

std::string HostGame::Build(const std::filesystem::path& floorsFile,
                            const SceneSettings& settings) {
    const FloorsFile floors = LoadGameFloors(floorsFile, {});
    // On failure the runtime and scene are left untouched.
    if (!floors.Ok()) {
        return floors.errors.front();
    }
    runtime_.SetPlatform(platform_);
    scene_ = BuildGameScene(runtime_.GetScene(), floors.floors, settings);
    return {};
}

const render::Frame* HostGame::RunFrame(double time, const DrawingArea& area) {
    // Events already queued were converted with the previous view; this one serves the sizes read
    // in this frame and the events that come after it.
    input_.SetView(render::ViewIn(area.width, area.height), area.pixelsPerUnit);
    scene_.canvas->GetComponent<Canvas>()->edges =
        render::CanvasEdgesIn(area.width, area.height, area.safe);
    // The runtime presses the buttons of the frame's taps before its ticks (ButtonTaps).
    input_.BeginFrame();
    runtime_.RunFrame(time);
    if (area.width != width_ || area.height != height_) {
        presenting_.Forget();  // a resized drawing area is cleared
        width_ = area.width;
        height_ = area.height;
    }
    // The game has already ticked by now, so a hidden area skips only the composing.
    if (!area.shown) {
        presenting_.Forget();
        return nullptr;
    }
    return &looks_.Compose(runtime_, scene_.mainCamera, scene_.canvas, area.width, area.height);
}

bool HostGame::PressBack() {
    return PressTappable(scene_.uiButtons, {names::BACK_BUTTON});
}

}  // namespace telvanor
