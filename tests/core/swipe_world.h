#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "floor_text.h"  // how failed expectations show a GridCell
#include "host/recording_platform.h"
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/slide_rule.h"
#include "scene/flag_reset.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"
#include "ui/menu_fixture.h"
#include "ui/sound_manager.h"

namespace telvanor::testing {

// What a fixture scene looks like before its first frame.
struct WorldOptions {
    double step = 1.0 / 64.0;
    int building = 0;        // 0: the building of the floor
    bool gameScreen = true;  // Play pressed and the cleaner at its floor
    TickOrder order = TickOrder::AsAdded;
    std::uint64_t seed = 7;
    void (*beforeStart)() = nullptr;  // runs just before the scene-start frame
    int screenWidth = 1080;
    int screenHeight = 1920;
};

// A small scene for the swipe controller: one floor built from short text, the other floor
// objects of its building (empty, so that building-wide counts find them), the cleaner on its
// start window, a particle template, and the main camera's object with the controllers that
// sit there. Driven frame by frame through the scripted input.
//
// The floor's rows are given top row first, one character per column:
//   o  dirty window         c  clean window        x  blocked (no object)
//   i  inactive window      w  window tagged just "Window"
//   u  an untagged object named for the cell (scenery that breaks the naming contract)
class SwipeWorld {
  public:
    static constexpr float FLOOR_Y = 20.3f;  // an inexact height, as real floors have
    static constexpr float SPACING = 2.0f;
    static constexpr float WINDOW_Z = 10.0f;

    SwipeWorld(int floorNumber, const std::vector<std::string>& rows, GridCell start,
               WorldOptions options = {})
        : step(options.step) {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        runtime.SetTickOrder(options.order, options.seed);
        device.audio.SetGameClock(runtime.Clock());
        device.input.SetScreenSize(options.screenWidth, options.screenHeight);
        const int building =
            options.building != 0 ? options.building : catalogue::BuildingOfFloor(floorNumber);
        device.preferences.SetInt("currentFloor", floorNumber);
        device.preferences.SetInt("currentBuilding", building);
        device.preferences.SetInt("sound", 1);

        BuildFloors(floorNumber, building, rows);
        BuildCamera();
        cleaner = &scene.Create("cleaner", crane);
        swipe->cleaner = cleaner;
        cameraController->cleaner = cleaner;
        cleaner->GetTransform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        cleaner->GetTransform().SetLocalScale(glm::vec3(120.0f));
        // A finished floor switches the figure to its celebration.
        cleaner->AddComponent<AnimationPlayer>().states = {"rig|kayma", "rig|silme", "rig|sevinme"};

        if (options.beforeStart != nullptr) {
            options.beforeStart();
        }
        Frame();  // scene-start steps
        // The camera opens on the home screen and sends the cleaner out of view; once that
        // travel is over, the cleaner hangs at its start window as the cleaner controller
        // would leave it.
        while (Now() < CameraController::TRAVEL_SECONDS - step / 2) {
            Frame();
        }
        PlaceCleaner(start);
        if (options.gameScreen) {
            ButtonHandler::PlayPressed = true;
            CleanerController::startTheGame = true;
        }
    }
    SwipeWorld(const SwipeWorld&) = delete;
    SwipeWorld& operator=(const SwipeWorld&) = delete;

    RecordingPlatform device;
    Runtime runtime;
    Scene& scene = runtime.GetScene();
    double step;
    std::uint64_t frames = 0;

    GameObject* floor = nullptr;
    GameObject* camera = nullptr;
    GameObject* crane = nullptr;
    GameObject* cleaner = nullptr;
    GameObject* burstTemplate = nullptr;
    SwipeController* swipe = nullptr;
    FloorController* floorController = nullptr;
    CameraController* cameraController = nullptr;
    std::shared_ptr<Material> dirtyLook = std::make_shared<Material>("dirt3");
    std::shared_ptr<Material> cleanLook = std::make_shared<Material>("clean");

    // Where the window of a cell stands (or would stand) in the world.
    static glm::vec3 WindowPosition(GridCell cell) {
        return {SPACING * static_cast<float>(cell.column),
                FLOOR_Y + SPACING * static_cast<float>(cell.row), WINDOW_Z};
    }
    // The cleaner at rest in front of a cell's window.
    void PlaceCleaner(GridCell cell) {
        const glm::vec3 window = WindowPosition(cell);
        cleaner->GetTransform().SetPosition({window.x, window.y - 1.25f, window.z - 1.0f});
    }
    GridCell CleanerCell() { return {swipe->CurrentPositionRow(), swipe->CurrentPositionColumn()}; }
    GameObject* Window(int row, int column) const {
        for (GameObject* o : Scene::ActiveDescendants(*floor)) {
            if (o->Name() == catalogue::WindowName(row, column)) {
                return o;
            }
        }
        return nullptr;
    }
    std::size_t Bursts() const { return scene.FindAllWithTag("burst").size(); }

    void Frame() {
        runtime.RunFrame(static_cast<double>(frames++) * step);
        device.input.EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    double Now() const { return runtime.Clock().Time(); }

    // One frame with this touch as the only one on the screen.
    void TouchFrame(TouchPhase phase, glm::vec2 position, int finger = 0) {
        device.input.AddTouch({finger, phase, position});
        Frame();
    }
    // A finger put down at `from` and lifted at `to` `frameCount` frames later.
    void Swipe(glm::vec2 from, glm::vec2 to, int frameCount = 4) {
        TouchFrame(TouchPhase::Began, from);
        for (int i = 1; i < frameCount; ++i) {
            TouchFrame(TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) /
                                                                static_cast<float>(frameCount)));
        }
        TouchFrame(TouchPhase::Ended, to);
    }
    void SwipeUp() { Swipe({540, 800}, {540, 1000}); }
    void SwipeDown() { Swipe({540, 1000}, {540, 800}); }
    void SwipeLeft() { Swipe({640, 900}, {440, 900}); }
    void SwipeRight() { Swipe({440, 900}, {640, 900}); }

    // Runs frames until the move under way has ended; the number of frames it took.
    int FinishMove(int limit = 600) {
        int n = 0;
        while (SwipeController::isMoving && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

  private:
    void BuildFloors(int floorNumber, int building, const std::vector<std::string>& rows) {
        std::vector<int> floors;
        if (const catalogue::Building* b = catalogue::FindBuilding(building)) {
            for (int f = b->firstFloor; f <= b->lastFloor; ++f) {
                floors.push_back(f);
            }
        }
        if (std::find(floors.begin(), floors.end(), floorNumber) == floors.end()) {
            floors.push_back(floorNumber);
        }
        for (int f : floors) {
            GameObject& object = scene.Create(catalogue::FloorObjectName(f));
            if (f == floorNumber) {
                floor = &object;
            }
        }
        floor->GetTransform().SetPosition({0.0f, FLOOR_Y, 0.0f});
        const int rowCount = static_cast<int>(rows.size());
        for (int i = 0; i < rowCount; ++i) {
            const int row = rowCount - i;
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                AddCell(rows[i][j], {row, static_cast<int>(j) + 1});
            }
        }
    }

    void AddCell(char kind, GridCell cell) {
        if (kind == 'x') {
            return;
        }
        GameObject& window = scene.Create(catalogue::WindowName(cell.row, cell.column), floor);
        window.GetTransform().SetPosition(WindowPosition(cell));
        if (kind == 'u') {
            return;
        }
        auto& renderer = window.AddComponent<MeshRenderer>();
        renderer.SetMaterial(kind == 'c' ? cleanLook : dirtyLook);
        window.SetTag(kind == 'c' ? "cleanWindow" : kind == 'w' ? "Window" : "dirtyWindow");
        if (kind == 'i') {
            window.SetActive(false);
        }
    }

    GameObject& Ui(const std::string& name, GameObject& canvas) {
        return scene.Create(name, &canvas);
    }

    void BuildCamera() {
        GameObject& canvas = scene.Create("Canvas");
        canvas.AddComponent<Canvas>();

        burstTemplate = &scene.Create("cleanPartic");
        burstTemplate->SetTag("burst");
        burstTemplate->AddComponent<ParticleSystem>();
        burstTemplate->GetTransform().SetPosition({0.0f, -100.0f, 0.0f});

        camera = &scene.Create("Main Camera");
        camera->AddComponent<Camera>();
        swipe = &camera->AddComponent<SwipeController>();
        floorController = &camera->AddComponent<FloorController>();
        SoundManager& sounds = camera->AddComponent<SoundManager>();
        ButtonHandler& buttons = camera->AddComponent<ButtonHandler>();
        cameraController = &camera->AddComponent<CameraController>();

        crane = &scene.Create("crane");
        cameraController->crane = crane;
        testing::GiveMenu(scene, buttons, crane);

        swipe->cleanWindow = cleanLook;
        swipe->cleanPartic = burstTemplate;
        swipe->winDialog = &Ui("winDialog", canvas);
        swipe->winText = &Ui("winText", canvas).AddComponent<Text>();
        swipe->completedText = &Ui("completedText", canvas);
        swipe->nextBtn = &Ui("nextBtn", canvas);
        swipe->confetti = &scene.Create("confetti");
        swipe->confetti2 = &scene.Create("confetti2");
        swipe->confettiFountaion = &scene.Create("confettiFountaion");
        swipe->sliderHead = &Ui("sliderHead", canvas);
        swipe->finishAnimation = &scene.Create("finishAnimation");
        GameObject** parts[] = {&swipe->sliderObj1, &swipe->sliderObj2, &swipe->sliderObj3,
                                &swipe->sliderObj4, &swipe->sliderObj5};
        for (int i = 0; i < 5; ++i) {
            *parts[i] = &Ui("sliderObj" + std::to_string(i + 1), canvas);
        }
        swipe->dialogBGImg = &Ui("dialogBG", canvas).AddComponent<Image>();
        swipe->dialogBtnImg = &Ui("dialogBtn", canvas).AddComponent<Image>();
        swipe->dialogTxt = &Ui("dialogTxt", canvas).AddComponent<Text>();
        swipe->dialogBtnTxt = &Ui("dialogBtnTxt", canvas).AddComponent<Text>();
        swipe->epicBg = "epicBg";
        swipe->normalBg = "normalBg";
        swipe->epicBtn = "epicBtn";
        swipe->normalBtn = "normalBtn";

        floorController->beginText = &Ui("beginText", canvas).AddComponent<Text>();
        floorController->endText = &Ui("endText", canvas).AddComponent<Text>();
        floorController->sliderFill = &Ui("sliderFill", canvas).AddComponent<Image>();
        floorController->Head = &Ui("Head", canvas).AddComponent<Image>();

        sounds.makara = {"makara"};
        sounds.movementMan = {"movementMan"};
        sounds.obstacleMan = {"obstacleMan"};
        sounds.floorCompleted = {"floorCompleted"};
        sounds.emptyfloorCompleted = {"emptyfloorCompleted"};
        sounds.buildingCompleted = {"buildingCompleted"};
        sounds.betweenFloors = {"betweenFloors"};
        sounds.source1 = &scene.Create("source1", camera).AddComponent<AudioSource>();
        sounds.source2 = &scene.Create("source2", camera).AddComponent<AudioSource>();
        sounds.source3 = &scene.Create("source3", camera).AddComponent<AudioSource>();
    }
};

}  // namespace telvanor::testing
