#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "floor/floor_controller.h"
#include "floor/window_looks.h"
#include "host/recording_platform.h"
#include "platform/contacts.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "scene/flag_reset.h"

namespace telvanor::testing {

// A small scene for the floor tests: floors of windows built from short text grids, the
// main camera's object with FloorController and its bar on a canvas, on a recording
// platform, stepped frame by frame at a fixed step (1/64 s unless a test sets another).
struct FloorScene {
    RecordingPlatform device;
    Runtime runtime;
    Scene& scene = runtime.GetScene();
    double step = 1.0 / 64.0;
    std::uint64_t frames = 0;

    // The look every window has in the scene as built, before Assigner runs.
    std::shared_ptr<Material> sceneLook = std::make_shared<Material>("sceneLook");

    GameObject& camera = scene.Create(std::string(names::MAIN_CAMERA));
    FloorController& floors = camera.AddComponent<FloorController>();
    GameObject& canvas = scene.Create("Canvas");
    Text& beginText = Ui<Text>("beginText");
    Text& endText = Ui<Text>("endText");
    Image& sliderFill = Ui<Image>("sliderFill");
    Image& head = Ui<Image>("Head");

    explicit FloorScene(std::uint64_t seed = RecordingPlatform::DEFAULT_SEED) : device(seed) {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        canvas.AddComponent<Canvas>();
        floors.beginText = &beginText;
        floors.endText = &endText;
        floors.sliderFill = &sliderFill;
        floors.Head = &head;
        sliderFill.fillAmount = 0.0f;
    }

    void Frame() { runtime.RunFrame(static_cast<double>(frames++) * step); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    double Now() const { return runtime.Clock().Time(); }

    void SetPlace(int building, int floor) {
        device.preferences.SetInt(keys::CURRENT_BUILDING, building);
        device.preferences.SetInt(keys::CURRENT_FLOOR, floor);
    }

    // A floor object with a window for each letter of the rows, the top row first:
    // 'd' dirty, 'c' clean, '.' a blocked cell (no object). Window (r, c) stands at
    // (2c, 2r) in the floor's space; floors stand 20 units apart.
    GameObject& AddFloor(int floor, const std::vector<std::string_view>& rows) {
        GameObject& floorObject = scene.Create(catalogue::FloorObjectName(floor));
        floorObject.GetTransform().SetLocalPosition({0.0f, 20.0f * static_cast<float>(floor), 0});
        int row = static_cast<int>(rows.size());
        for (std::string_view cells : rows) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == '.') {
                    continue;
                }
                AddWindow(floorObject, row, static_cast<int>(i) + 1,
                          cells[i] == 'c' ? tags::CLEAN_WINDOW : tags::DIRTY_WINDOW);
            }
            --row;
        }
        return floorObject;
    }
    // A floor of `count` dirty windows in one row.
    GameObject& AddFloorOfWindows(int floor, int count) {
        return AddFloor(floor, {std::string(static_cast<std::size_t>(count), 'd')});
    }

    // A window object as the scene builds one: tag, a pane renderer and a collider.
    GameObject& AddWindow(GameObject& parent, int row, int column, std::string_view tag) {
        GameObject& window = scene.Create(catalogue::WindowName(row, column), &parent);
        window.SetTag(std::string(tag));
        window.GetTransform().SetLocalPosition(
            {2.0f * static_cast<float>(column), 2.0f * static_cast<float>(row), 0.0f});
        window.AddComponent<MeshRenderer>().SetMaterial(sceneLook);
        window.AddComponent<BoxCollider>();
        return window;
    }

    static Material* LookOf(const GameObject& window) {
        return window.GetComponent<MeshRenderer>()->SharedMaterial().get();
    }

  private:
    template <class T>
    T& Ui(std::string name) {
        return scene.Create(std::move(name), &canvas).AddComponent<T>();
    }
};

}  // namespace telvanor::testing
