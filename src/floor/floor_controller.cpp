#include "floor/floor_controller.h"

#include <string>
#include <typeinfo>

#include "floor/window_looks.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/progress_bar_rule.h"
#include "rules/scene_names.h"

namespace telvanor {

namespace {

bool HasWindowTag(const GameObject& object) {
    return object.Tag().find(tags::WINDOW) != std::string::npos;
}

// What the windows among `object` and its active descendants look like; stops at the first
// dirty one. Walks the hierarchy in place, so the check that runs every frame allocates
// nothing.
void LookAtWindows(const GameObject& object, bool& sawClean, bool& sawDirty) {
    if (HasWindowTag(object)) {
        if (object.Tag() == tags::CLEAN_WINDOW) {
            sawClean = true;
        } else if (object.Tag() == tags::DIRTY_WINDOW) {
            sawDirty = true;
            return;
        }
    }
    for (const GameObject* child : object.Children()) {
        if (child->ActiveSelf()) {
            LookAtWindows(*child, sawClean, sawDirty);
            if (sawDirty) {
                return;
            }
        }
    }
}

// The mesh renderers of the windows among the active descendants of `object`, counted in place.
// MeshRenderer is final, so its exact type is what a cast would find.
int CountWindowMeshes(const GameObject& object) {
    int count = 0;
    for (const GameObject* child : object.Children()) {
        if (!child->ActiveSelf()) {
            continue;
        }
        if (HasWindowTag(*child)) {
            for (const auto& component : child->Components()) {
                const Component& c = *component;
                if (typeid(c) == typeid(MeshRenderer)) {
                    ++count;
                }
            }
        }
        count += CountWindowMeshes(*child);
    }
    return count;
}

}  // namespace

FloorController* FloorController::OnMainCamera(const Scene& scene) {
    GameObject* camera = scene.Find(names::MAIN_CAMERA);
    return camera != nullptr ? camera->GetComponent<FloorController>() : nullptr;
}

int FloorController::ReadKey(std::string_view key) const {
    return GetRuntime().GetPlatform().preferences.GetInt(key);
}

const GameObject* FloorController::FindFloor(int floor) const {
    return GetScene().Find(names::FloorObjectName(floor));
}

float FloorController::WindowsOnFloor(int floor) const {
    const GameObject* floorObject = FindFloor(floor);
    if (floorObject == nullptr || !floorObject->ActiveInHierarchy()) {
        return 0.0f;
    }
    return static_cast<float>(CountWindowMeshes(*floorObject));
}

float FloorController::WindowsOnFloors(int first, int last) const {
    float count = 0.0f;
    for (int floor = first; floor <= last; ++floor) {
        count += WindowsOnFloor(floor);
    }
    return count;
}

float FloorController::CountWindows(int building) const {
    const catalogue::Building* found = catalogue::FindBuilding(building);
    if (found == nullptr) {
        return 0.0f;
    }
    return WindowsOnFloors(found->firstFloor, found->lastFloor);
}

float FloorController::CleanedWindows(int building) const {
    const catalogue::Building* found = catalogue::FindBuilding(building);
    if (found == nullptr) {
        return 0.0f;
    }
    const int currentFloor = ReadKey(keys::CURRENT_FLOOR);
    if (currentFloor > found->lastFloor) {
        return CountWindows(building);
    }
    return WindowsOnFloors(found->firstFloor, currentFloor - 1);
}

void FloorController::OnSceneStart() {
    SetUp(true);
}

void FloorController::NewFloor() {
    SetUp(false);
}

void FloorController::SetUp(bool sceneStart) {
    const ProgressBarLooks looks = ProgressBarFor(ReadKey(keys::CURRENT_BUILDING));
    if (looks.labelsOnly && !sceneStart) {
        return;
    }
    beginText->text = looks.beginLabel;
    endText->text = looks.endLabel;
    if (looks.labelsOnly) {
        return;  // the labels are written; fill and marker keep what the scene gave them
    }

    const float total = CountWindows(looks.building);
    const float done = CleanedWindows(looks.building);
    if (looks.standsFull || total == 0.0f) {
        // The game is finished (the last floor may be replayed), or there are no windows to
        // count: everything has been cleaned, so the bar stands full and cleaning moves it no
        // further, rather than running past the end or dividing by zero.
        fillAmount = 0.0f;
        filledAmount = 1.0f;
        headPosIncrementX = 0.0f;
        headPosX = HEAD_EMPTY_X + BAR_LENGTH;
    } else {
        fillAmount = 1.0f / total;
        filledAmount = done * fillAmount;
        headPosIncrementX = BAR_LENGTH / total;
        headPosX = BAR_LENGTH / total * done + HEAD_EMPTY_X;
    }
    Transform& head = Head->Object().GetTransform();
    head.SetLocalPosition({headPosX, head.LocalPosition().y, 0.0f});
    sliderFill->fillAmount = filledAmount;
}

void FloorController::SliderFiller() {
    if (catalogue::IsEpicBuilding(ReadKey(keys::CURRENT_BUILDING))) {
        return;
    }
    sliderFill->fillAmount = sliderFill->fillAmount + fillAmount;
    Transform& head = Head->Object().GetTransform();
    const glm::vec3 at = head.LocalPosition();
    head.SetLocalPosition({at.x + headPosIncrementX, at.y, 0.0f});
}

bool FloorController::CheckFinish(int floor) const {
    const GameObject* floorObject = FindFloor(floor);
    if (floorObject == nullptr || !floorObject->ActiveInHierarchy()) {
        return false;
    }
    bool sawClean = false;
    bool sawDirty = false;
    LookAtWindows(*floorObject, sawClean, sawDirty);
    return sawClean && !sawDirty;
}

}  // namespace telvanor
