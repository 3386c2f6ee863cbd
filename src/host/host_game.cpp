#include "host/host_game.h"

#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/scene_names.h"

namespace telvanor {

std::string HostGame::Build(const std::filesystem::path& floorsFile,
                            const SceneSettings& settings) {
    const FloorsFile floors = LoadGameFloors(floorsFile, {});
    if (!floors.Ok()) {
        return floors.errors.front();
    }
    runtime_.SetPlatform(platform_);
    scene_ = BuildGameScene(runtime_.GetScene(), floors.floors, settings);
    return {};
}

const render::Frame* HostGame::Frame(double time, int width, int height, float pixelsPerUnit,
                                     bool shown, const SafeInsets& safe) {
    input_.SetView(render::ViewIn(width, height), pixelsPerUnit);
    scene_.canvas->GetComponent<Canvas>()->edges = render::CanvasEdgesIn(width, height, safe);
    // The runtime presses the buttons of the frame's taps before its ticks (ButtonTaps).
    input_.BeginFrame();
    runtime_.RunFrame(time);
    if (width != width_ || height != height_) {
        presenting_.Forget();  // a resized drawing area is cleared
        width_ = width;
        height_ = height;
    }
    if (!shown) {
        presenting_.Forget();
        return nullptr;
    }
    const render::Frame& frame =
        looks_.Compose(runtime_, scene_.mainCamera, scene_.canvas, width, height);
    return presenting_.ShouldShow(frame, time) ? &frame : nullptr;
}

bool HostGame::PressBack() {
    return PressTappable(scene_.uiButtons, {names::BACK_BUTTON});
}

}  // namespace telvanor
