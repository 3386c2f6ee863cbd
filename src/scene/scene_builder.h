#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "levels/floor_layout.h"
#include "services/service_settings.h"

namespace telvanor {

class ButtonHandler;
class CameraController;
class CleanerController;
class FloorController;
class GameObject;
class Material;
class Scene;
class SoundManager;
class SwipeController;

// What the scene is built with beyond the floors: the settings of the services and pages.
struct SceneSettings {
    std::string privacyPolicyBaseAddress;  // empty: the built-in default
    ServiceSettings services;
};

// The objects of the built scene that frontends and tests reach for.
struct GameScene {
    GameObject* mainCamera = nullptr;
    SwipeController* swipe = nullptr;
    FloorController* floorController = nullptr;
    ButtonHandler* buttons = nullptr;
    CameraController* camera = nullptr;
    SoundManager* sound = nullptr;
    CleanerController* cleanerController = nullptr;
    GameObject* cleaner = nullptr;  // the figure the moves slide
    GameObject* body = nullptr;     // its body: physics, collision volumes, slide reactions
    GameObject* rope = nullptr;
    GameObject* crane = nullptr;
    GameObject* canvas = nullptr;

    // The on-screen buttons, by the names the canvas gives them ("playBtn", "nextBtn", ...).
    std::map<std::string, GameObject*> uiButtons;
    // The window looks: the clean one, then the seven dirt looks.
    std::shared_ptr<Material> cleanLook;
    std::vector<std::shared_ptr<Material>> dirtLooks;
};

// Builds the one scene of the game into `scene` from the floor layouts: the 31 building
// objects with their floors, windows (named "row,column", tagged "dirtyWindow", a pane and
// a collision volume each) and obstacle props, the epic floors, the main camera's object with
// every controller, the cleaner figure with its body, rope and crane, fans, the contact
// sphere, the single services, and the canvas with both screens, the progress bar, the win
// dialog and the tutorial overlay. Every scene-supplied field of every controller is wired.
// Floors missing from `floors` are left out (tests build a few floors only).
//
// The runtime's platform must be set first: the first-launch defaults are written as the
// scene is built.
GameScene BuildGameScene(Scene& scene, const std::map<int, FloorLayout>& floors,
                         const SceneSettings& settings = {});

}  // namespace telvanor
