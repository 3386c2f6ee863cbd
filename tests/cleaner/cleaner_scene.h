#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cleaner/cleaner_controller.h"
#include "cleaner/props.h"
#include "host/recording_platform.h"
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/contacts.h"
#include "platform/runtime_fixture.h"
#include "platform/ui.h"
#include "scene/flag_reset.h"
#include "services/logger.h"
#include "ui/camera_controller.h"
#include "ui/sound_manager.h"

namespace telvanor::testing {

// A preference store that also keeps every write in order, so a test sees which key was
// written first.
class WriteOrderStore final : public PreferenceStore {
  public:
    MemoryPreferenceStore values;
    std::vector<std::pair<std::string, std::int32_t>> writes;

    bool HasKey(std::string_view key) const override { return values.HasKey(key); }
    std::int32_t GetInt(std::string_view key) const override { return values.GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override {
        writes.emplace_back(std::string(key), value);
        values.SetInt(key, value);
    }
    // A batch's writes in their order, with where the batch began and ended.
    void SetInts(std::span<const PreferenceWrite> batch) override {
        batches.emplace_back(writes.size(), writes.size() + batch.size());
        for (const PreferenceWrite& write : batch) {
            SetInt(write.key, write.value);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> batches;  // [first, end) in writes
};

// The part of the scene the cleaner lives in: the main camera's object with the cleaner
// controller and the sound manager, the cleaner figure with its body (physics body, box
// volumes, animation player, slide reactions), the rope up to the crane, two fans, the
// tutorial overlay with its hand, the logger, and the floors a test adds.
//
// The figure has a box of its own, the body a box and a ball, an active part of the body a
// box, and a switched-off part a box that the travel must leave alone.
class CleanerScene : public RuntimeTest {
  protected:
    RecordingPlatform device;
    WriteOrderStore store;
    Platform platform{device.input,
                      device.audio,
                      device.device,
                      device.log,
                      store,
                      device.clock,
                      device.random,
                      device.services.analytics,
                      device.services.attribution,
                      device.services.social,
                      device.notifications};

    CleanerController* controller = nullptr;
    SoundManager* sounds = nullptr;
    GameObject* cleaner = nullptr;
    GameObject* body = nullptr;
    AnimationPlayer* animation = nullptr;
    RigidBody* physics = nullptr;
    BoxCollider* figureBox = nullptr;
    BoxCollider* bodyBox = nullptr;
    BoxCollider* armBox = nullptr;
    BoxCollider* offBox = nullptr;  // on a switched-off part
    SphereCollider* bodyBall = nullptr;
    GameObject* rope = nullptr;
    GameObject* crane = nullptr;
    GameObject* fan = nullptr;
    GameObject* fan2 = nullptr;
    GameObject* tutoParent = nullptr;
    GameObject* tutoHand = nullptr;

    static constexpr glm::vec3 FIGURE_START{3.0f, 5.0f, -1.0f};

    CleanerScene() {
        ResetSharedFlags();
        runtime.SetPlatform(platform);
        device.audio.SetGameClock(runtime.Clock());
        store.values.SetInt("sound", 1);
        store.values.SetInt("currentFloor", 1);
        Build();
    }
    ~CleanerScene() override { ResetSharedFlags(); }

    // A floor object at `position` whose windows sit under a frame object, at depth two, at
    // WindowPosition(floor position, row, column). Every window is tagged "dirtyWindow".
    GameObject& AddFloor(int floor, glm::vec3 position,
                         const std::vector<std::pair<int, int>>& cells) {
        GameObject& floorObject = scene.Create("floor" + std::to_string(floor));
        floorObject.GetTransform().SetLocalPosition(position);
        GameObject& frame = scene.Create("frame", &floorObject);
        frame.GetTransform().SetLocalPosition(FRAME_OFFSET);
        for (auto [row, column] : cells) {
            GameObject& window =
                scene.Create(std::to_string(row) + "," + std::to_string(column), &frame);
            window.SetTag("dirtyWindow");
            window.GetTransform().SetLocalPosition(
                {2.0f * static_cast<float>(column), 1.5f * static_cast<float>(row), 0.0f});
        }
        return floorObject;
    }
    static glm::vec3 WindowPosition(glm::vec3 floorPosition, int row, int column) {
        return floorPosition + FRAME_OFFSET +
               glm::vec3(2.0f * static_cast<float>(column), 1.5f * static_cast<float>(row), 0.0f);
    }
    // In front of a window, where the travel ends.
    static glm::vec3 InFront(glm::vec3 window) { return window + glm::vec3(0.0f, -1.25f, -1.0f); }

    // Sends the cleaner to `floor` as the camera does, and runs the frame that sees it.
    void Travel(int floor) {
        store.values.SetInt("currentFloor", floor);
        CameraController::moveCleaner = true;
        Frame();
    }
    // Frames until the travel has raised startTheGame; how many it took.
    int FramesUntilArrival(int limit = 200) {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (CleanerController::startTheGame) {
                return n;
            }
        }
        return -1;
    }

    std::vector<std::string> ServiceLines() const { return device.services.log.Lines(); }
    std::vector<std::string> Played() const {
        std::vector<std::string> lines;
        for (const PlayedClip& p : device.audio.Played()) {
            lines.push_back(p.source + ":" + p.clip);
        }
        return lines;
    }

  private:
    static constexpr glm::vec3 FRAME_OFFSET{0.5f, 0.25f, 0.0f};

    void Build() {
        GameObject& camera = scene.Create("Main Camera");
        controller = &camera.AddComponent<CleanerController>();
        sounds = &camera.AddComponent<SoundManager>();
        sounds->betweenFloors = {"betweenFloors"};
        sounds->source1 = &scene.Create("source1", &camera).AddComponent<AudioSource>();
        sounds->source2 = &scene.Create("source2", &camera).AddComponent<AudioSource>();
        sounds->source3 = &scene.Create("source3", &camera).AddComponent<AudioSource>();

        cleaner = &scene.Create("cleaner");
        cleaner->GetTransform().SetLocalPosition(FIGURE_START);
        figureBox = &cleaner->AddComponent<BoxCollider>();
        body = &scene.Create("body", cleaner);
        body->GetTransform().SetLocalScale({20.0f, 20.0f, 20.0f});
        body->GetTransform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        body->AddComponent<OnCleaner>();
        physics = &body->AddComponent<RigidBody>();
        bodyBox = &body->AddComponent<BoxCollider>();
        bodyBall = &body->AddComponent<SphereCollider>();
        animation = &body->AddComponent<AnimationPlayer>();
        animation->states = {"rig|kayma", "rig|silme", "rig|sevinme"};
        armBox = &scene.Create("arm", body).AddComponent<BoxCollider>();
        GameObject& off = scene.Create("bucket", body);
        off.SetActive(false);
        offBox = &off.AddComponent<BoxCollider>();

        crane = &scene.Create("crane");
        crane->GetTransform().SetLocalPosition({3.0f, 30.0f, -2.0f});
        rope = &scene.Create("rope");
        auto& ropeController = rope->AddComponent<RopeController>();
        ropeController.body = body;
        ropeController.crane = crane;

        fan = &scene.Create("fan");
        fan->AddComponent<FanRotator>();
        fan2 = &scene.Create("fan2");
        fan2->AddComponent<FanRotator2>();

        GameObject& canvas = scene.Create("canvas");
        canvas.AddComponent<Canvas>();
        tutoParent = &scene.Create("tutoParent", &canvas);
        tutoHand = &scene.Create("tutoHand", tutoParent);
        tutoHand->AddComponent<Image>().sprite = "hand";
        tutoParent->SetActive(false);
        controller->cleaner = cleaner;
        controller->tutoParent = tutoParent;
        controller->tutoHand = tutoHand;

        scene.Create("logger").AddComponent<Logger>();  // becomes Logger::instance
    }
};

}  // namespace telvanor::testing
