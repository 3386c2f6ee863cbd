/*
 * Builds one translated line by testing the cases in a fixed order: a showing win dialog first,
 * then the home screen, then the floor. The first case that holds decides the whole line, so a
 * dialog is spoken whatever the play flag says.
 */
#include "scene/spoken_state.h"

#include "core/swipe_controller.h"
#include "platform/game_object.h"
#include "platform/messages.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/scene_names.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {

namespace {

// Counts by tag among the active descendants; a floor with no object in the scene counts as 0
// windows left.
int DirtyWindowsOf(const Scene& scene, int floor) {
    const GameObject* object = scene.Find(names::FloorObjectName(floor));
    if (object == nullptr) {
        return 0;
    }
    int dirty = 0;
    for (const GameObject* window : Scene::ActiveDescendants(*object)) {
        if (window->Tag() == tags::DIRTY_WINDOW) {
            ++dirty;
        }
    }
    return dirty;
}

}  // namespace

std::string SpokenState(const GameScene& game, const Scene& scene, int currentFloor) {
    const SwipeController& swipe = *game.swipe;
    if (swipe.winDialog != nullptr && swipe.winDialog->ActiveInHierarchy()) {
        const std::string title = Tr(swipe.winText->text);
        const std::string status = Tr(swipe.dialogTxt->text);
        // Without a title the status stands alone, so the line never starts with a stray ". ".
        return title.empty() ? status : title + ". " + status;
    }
    if (!ButtonHandler::PlayPressed) {
        const int building = game.camera->currentBuild;
        return catalogue::IsEpicBuilding(building) ? Tr("Epic Building")
                                                   : Tr("Building " + std::to_string(building));
    }
    const std::string left = std::to_string(DirtyWindowsOf(scene, currentFloor));
    // Epic floors leave their number out, so 1001 is not read aloud.
    if (catalogue::IsEpicFloor(currentFloor)) {
        return TrFormat("Epic floor. Windows left: {count}", {{"count", left}});
    }
    return TrFormat("Floor {floor}. Windows left: {count}",
                    {{"floor", std::to_string(currentFloor)}, {"count", left}});
}

}  // namespace telvanor
