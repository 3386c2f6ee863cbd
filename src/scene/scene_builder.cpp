/*
 * Creates the game's objects in one pass: BuildGameScene makes a temporary Builder, whose steps
 * add objects and components to the Scene and pass pointers on to the steps after them. The
 * result, out_, doubles as working state: the cleaner is hung from the crane stored there, and the
 * canvas binds its buttons to the controllers stored there. Objects that are not part of the
 * result, such as the crane parts and the tutorial hand, wait in private fields. Wire comes last
 * and joins controllers to objects made in different steps, so the steps cannot be reordered
 * freely.
 */
#include "scene/scene_builder.h"

#include <functional>
#include <string>
#include <string_view>

#include "cleaner/cleaner_controller.h"
#include "cleaner/props.h"
#include "core/initializer.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "floor/window_looks.h"
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/contacts.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/scene_names.h"
#include "scene/scene_layout.h"
#include "services/local_notifications.h"
#include "services/logger.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"
#include "ui/sound_manager.h"

namespace telvanor {

namespace {

// The cleaner figure's size: the moves scale it to 100 while sliding and 120 at rest, and
// its body rests at 20, so its parts are modelled this small.
constexpr float CLEANER_REST_SCALE = 120.0f;
constexpr float BODY_REST_SCALE = 20.0f;
// Undoes both parent scales at once: 1 / (120 * 20) = 1/2400. A part under the body that is sized
// 0.7 * FIGURE_UNIT therefore measures 0.7 units while the cleaner is at rest. A part that hangs
// from the cleaner directly is divided by CLEANER_REST_SCALE alone.
constexpr float FIGURE_UNIT = 1.0f / (CLEANER_REST_SCALE * BODY_REST_SCALE);

// Colours of the looks; the frontend also tells the dirt looks apart by pattern.
const glm::vec4 CLEAN_COLOR{0.72f, 0.88f, 1.0f, 1.0f};
// Text on the light badges and panels, and on the coloured buttons.
constexpr glm::vec4 INK{0.16f, 0.18f, 0.24f, 1.0f};
constexpr glm::vec4 PAPER{1.0f, 1.0f, 1.0f, 1.0f};
// One colour for each dirt look. The loop in BuildLooks runs to a literal 7, so an entry added or
// removed here has to be matched there; a shorter array would be read past its end.
const glm::vec4 DIRT_COLORS[] = {
    {0.55f, 0.45f, 0.30f, 1.0f}, {0.45f, 0.50f, 0.35f, 1.0f}, {0.60f, 0.55f, 0.50f, 1.0f},
    {0.40f, 0.38f, 0.42f, 1.0f}, {0.62f, 0.50f, 0.38f, 1.0f}, {0.50f, 0.46f, 0.28f, 1.0f},
    {0.48f, 0.42f, 0.40f, 1.0f},
};

// Good for a single Build: a second call would create the objects again and append the dirt looks
// to the same list. It keeps references to the scene, the floors and the settings, so these must
// outlive it.
class Builder {
  public:
    Builder(Scene& scene, const std::map<int, FloorLayout>& floors, const SceneSettings& settings)
        : scene_(scene), floors_(floors), settings_(settings), spacing_(floors) {}

    GameScene Build();

  private:
    // A null parent makes an object at the root of the scene. The UI helpers differ: they turn a
    // null parent into the canvas.
    GameObject& Create(std::string_view name, GameObject* parent = nullptr) {
        return scene_.Create(std::string(name), parent);
    }
    GameObject& Shape(std::string_view name, std::string_view mesh, GameObject* parent,
                      glm::vec3 position, glm::vec3 scale,
                      std::shared_ptr<Material> material = nullptr);

    void BuildLooks();
    void BuildBuildings();
    void BuildFloor(const FloorLayout& layout, GameObject& floorObject);
    void BuildEpicFloors();
    void BuildTemplates();
    void BuildCleaner();
    void BuildCrane();
    void BuildMainCamera();
    void BuildCanvas();
    void BuildServices();
    void Wire();

    GameObject& UiImage(std::string_view name, GameObject* parent, glm::vec2 position,
                        glm::vec2 size, std::string_view sprite);
    Text& UiText(std::string_view name, GameObject* parent, glm::vec2 position, glm::vec2 size,
                 const std::string& text, float fontSize, glm::vec4 color = INK);
    GameObject& UiButton(std::string_view name, glm::vec2 position, glm::vec2 size,
                         std::string_view sprite, std::function<void()> onClick);
    GameObject& Effect(std::string_view name, GameObject* parent, glm::vec3 position);
    // The object keeps to these screen edges (a child of the canvas).
    static void Anchor(GameObject& object, EdgeAnchor::Horizontal horizontal,
                       EdgeAnchor::Vertical vertical);

    Scene& scene_;
    const std::map<int, FloorLayout>& floors_;
    const SceneSettings& settings_;
    // Spacing is worked out once from the whole floor map and shared by the floors of a building,
    // so the largest grid among the floors passed in sets the window size of the others.
    layout::WindowSpacing spacing_;
    // Filled step by step and read by later steps, so a pointer in it is null until its step has
    // run.
    GameScene out_;

    // Shared materials: the facades and towers use one object and the obstacle props another, so
    // changing a colour on one shows on the rest.
    std::shared_ptr<Material> facadeLook_;
    std::shared_ptr<Material> propLook_;
    GameObject* templates_ = nullptr;
    // The template for the cleaning burst. BuildTemplates must run before BuildCleaner and Wire,
    // which hand this pointer to the contact sphere and the swipe controller.
    GameObject* cleanPartic_ = nullptr;
    GameObject* craneHook_ = nullptr;
    GameObject* cranePart1_ = nullptr;
    GameObject* cranePart2_ = nullptr;
    GameObject* tutoParent_ = nullptr;
    GameObject* tutoHand_ = nullptr;
};

GameObject& Builder::Shape(std::string_view name, std::string_view mesh, GameObject* parent,
                           glm::vec3 position, glm::vec3 scale,
                           std::shared_ptr<Material> material) {
    GameObject& object = Create(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalScale(scale);
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    // The pointer was taken by value, so moving it leaves the caller's own copy intact. Shapes
    // made without a material, such as the fans and the crane, pass null here.
    renderer.SetMaterial(std::move(material));
    return object;
}

void Builder::BuildLooks() {
    out_.cleanLook = std::make_shared<Material>(std::string(materials::WINDOW_CLEAN), CLEAN_COLOR);
    // Names count from 1 while the list counts from 0: dirtLooks[0] carries the suffix 1 and
    // dirtLooks[6] the suffix 7.
    for (int i = 0; i < 7; ++i) {
        out_.dirtLooks.push_back(std::make_shared<Material>(
            std::string(materials::WINDOW_DIRT) + std::to_string(i + 1), DIRT_COLORS[i]));
    }
    facadeLook_ = std::make_shared<Material>("facade", glm::vec4(0.82f, 0.78f, 0.70f, 1.0f));
    propLook_ = std::make_shared<Material>("prop", glm::vec4(0.35f, 0.55f, 0.30f, 1.0f));
}

// Fills a floor object around its own origin, so the caller alone decides where the floor stands.
// Ordinary and epic floors both go through here.
void Builder::BuildFloor(const FloorLayout& layout, GameObject& floorObject) {
    const FloorGrid& grid = layout.grid;
    const float spacing = spacing_.Of(layout.number);
    // Half a spacing is added in each direction, which leaves a border of wall round the outer
    // windows. With 3 rows, 4 columns and a spacing of 1.5 the slab is scaled to 6.75 by 5.25; the
    // last column's centre is at 2.25 and its pane reaches 2.85, inside the slab's edge at 3.375
    // (for meshes one unit wide).
    const glm::vec3 slab(static_cast<float>(grid.Columns()) * spacing + spacing * 0.5f,
                         static_cast<float>(grid.Rows()) * spacing + spacing * 0.5f, 0.4f);
    Shape("facade", meshes::FACADE, &floorObject, {0.0f, 0.0f, 0.35f}, slab, facadeLook_);

    for (int row = 1; row <= grid.Rows(); ++row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            const GridCell cell{row, column};
            // Row 1 is the lowest row, as y grows with the row number: with 3 rows and a spacing
            // of 1.5, row 1 lies at -1.5 and row 3 at +1.5.
            const glm::vec3 at = layout::CellPosition(grid, cell, spacing);
            switch (grid.At(cell)) {
                case CellKind::Window: {
                    // The name holds the cell's row and column, counted from 1 as in the grid, so
                    // the loops must not be shifted to start at 0. A pane takes 0.8 of the
                    // spacing, which leaves a gap of a fifth between neighbours. Each window
                    // starts with the first dirt look.
                    GameObject& window =
                        Shape(names::WindowName(row, column), meshes::WINDOW, &floorObject, at,
                              glm::vec3(spacing * 0.8f, spacing * 0.8f, 0.1f), out_.dirtLooks[0]);
                    window.SetTag(std::string(tags::DIRTY_WINDOW));
                    window.AddComponent<BoxCollider>();
                    break;
                }
                case CellKind::Obstacle:
                    // Moved 0.2 towards negative z, away from the facade slab, so that the prop
                    // stands out in front of the panes. It gets no collider and no tag here.
                    Shape("prop", meshes::PROP, &floorObject, at + glm::vec3(0, 0, -0.2f),
                          glm::vec3(spacing * 0.7f), propLook_);
                    break;
                // A wall cell needs no object of its own, since the slab already covers it.
                case CellKind::Wall:
                    break;
            }
        }
    }
}

void Builder::BuildBuildings() {
    for (const catalogue::Building& building : catalogue::Buildings()) {
        GameObject& object = Create(names::BuildingObjectName(building.number));
        object.GetTransform().SetPosition(layout::BuildingPosition(building.number));
        const int storeys = building.lastFloor - building.firstFloor + 1;
        // FloorHeight puts position 1 at height 0, so asking for one position past the last floor
        // gives the full height. Six floors of 10 units end at 60, with the last one placed at 50.
        // The tower's centre is then 24 and its height 64, so a mesh one unit high spans -8 to 56,
        // and the fan sits at 57.
        const float top = layout::FloorHeight(building.number, storeys + 1);
        Shape("tower", meshes::TOWER, &object, {0.0f, top * 0.5f - 6.0f, 2.0f},
              {12.0f, top + 4.0f, 3.0f}, facadeLook_);
        for (int floor = building.firstFloor; floor <= building.lastFloor; ++floor) {
            // A floor without a layout is skipped, but its storey stays empty: the height below
            // comes from the floor's number, not from how many floors were built. In a building
            // that starts at floor 7, floor 9 is at position 3, two storeys up, whether or not
            // floor 8 exists.
            auto it = floors_.find(floor);
            if (it == floors_.end()) {
                continue;
            }
            GameObject& floorObject = Create(names::FloorObjectName(floor), &object);
            floorObject.GetTransform().SetLocalPosition(
                {0.0f, layout::FloorHeight(building.number, floor - building.firstFloor + 1),
                 0.0f});
            BuildFloor(it->second, floorObject);
        }
        GameObject& fan =
            Shape("fan", meshes::FAN, &object, {3.0f, top - 3.0f, 0.6f}, glm::vec3(1.2f));
        // Buildings with even numbers get one kind of rotator. The others get the second kind,
        // together with a turned starting pose that is set before the component is added.
        if (building.number % 2 == 0) {
            fan.AddComponent<FanRotator>();
        } else {
            fan.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, -90.0f});
            fan.AddComponent<FanRotator2>();
        }
    }
}

void Builder::BuildEpicFloors() {
    for (const catalogue::EpicDetour& detour : catalogue::EpicDetours()) {
        auto it = floors_.find(detour.floor);
        if (it == floors_.end()) {
            continue;
        }
        // Epic floors are placed at the root with a scene position, not under a building object as
        // the ordinary floors are.
        GameObject& floorObject = Create(names::FloorObjectName(detour.floor));
        floorObject.GetTransform().SetPosition(layout::EpicFloorPosition(detour.floor));
        BuildFloor(it->second, floorObject);
    }
}

void Builder::BuildTemplates() {
    // Copies of these are made at run time; the inactive parent keeps the originals out of
    // lookups, ticks and drawing.
    templates_ = &Create("templates");
    templates_->SetActive(false);
    cleanPartic_ = &Create("cleanPartic", templates_);
    ParticleSystem& burst = cleanPartic_->AddComponent<ParticleSystem>();
    burst.burstCount = 14;
    burst.lifetime = 0.8f;
    burst.speed = 2.5f;
}

void Builder::BuildCrane() {
    GameObject& crane = Create("crane");
    out_.crane = &crane;
    // The crane starts at building 1, as the main camera does in BuildMainCamera. If no view is
    // found, it keeps the position it was created with.
    if (const auto* view = CameraController::FindBuildingView(1)) {
        crane.GetTransform().SetPosition(view->cranePosition);
    }
    cranePart1_ =
        &Shape("cranePart1", meshes::CRANE_ARM, &crane, {0.0f, 6.0f, -1.5f}, {14.0f, 0.6f, 0.6f});
    cranePart2_ =
        &Shape("cranePart2", meshes::CRANE_MAST, &crane, {6.5f, 3.0f, -1.5f}, {0.6f, 6.0f, 0.6f});
    // An empty object that marks the rope's upper end. At 5.5 it lies just under the arm, whose
    // centre is at 6 and whose thickness is 0.6. As a child of the crane it moves along with it.
    craneHook_ = &Create("craneHook", &crane);
    craneHook_->GetTransform().SetLocalPosition({0.0f, 5.5f, -1.5f});
}

void Builder::BuildCleaner() {
    // The figure hangs from the crane: it travels with it between buildings, and waits out of
    // view below it while the home screen shows.
    GameObject& cleaner = Create("cleaner", out_.crane);
    out_.cleaner = &cleaner;
    Transform& t = cleaner.GetTransform();
    t.SetLocalPosition(CameraController::CLEANER_AWAY_POSITION);
    t.SetLocalScale(glm::vec3(CLEANER_REST_SCALE));
    t.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    AnimationPlayer& animation = cleaner.AddComponent<AnimationPlayer>();
    animation.states = {std::string(clips::TRAVEL), std::string(clips::WORK),
                        std::string(clips::CELEBRATION)};
    animation.defaultState = clips::TRAVEL;

    GameObject& body = Create("body", &cleaner);
    out_.body = &body;
    // The body's half turn adds to the cleaner's own, so the two cancel and the body's x and z
    // axes run the same way as the crane's. The bucket's offset of +0.45 is thus towards the
    // crane's +x.
    body.GetTransform().SetLocalScale(glm::vec3(BODY_REST_SCALE));
    body.GetTransform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    RigidBody& physics = body.AddComponent<RigidBody>();
    physics.constraints = RigidBody::FREEZE_ROTATION;
    body.AddComponent<OnCleaner>();
    // Two box volumes: the torso and the bucket.
    BoxCollider& torso = body.AddComponent<BoxCollider>();
    torso.size = glm::vec3(0.7f, 1.0f, 0.4f) * FIGURE_UNIT;
    GameObject& bucket = Create("bucket", &body);
    // The bucket is a child with a collider but no rigid body of its own. The offset needs
    // FIGURE_UNIT just as the size does, because positions are scaled by the parents too.
    bucket.GetTransform().SetLocalPosition(glm::vec3(0.45f, -0.35f, 0.0f) * FIGURE_UNIT);
    bucket.AddComponent<BoxCollider>().size = glm::vec3(0.3f, 0.3f, 0.3f) * FIGURE_UNIT;
    // The unit scale cancels the 120 and the 20, so the figure's mesh appears at its modelled size
    // when the cleaner is at rest.
    Shape("figure", meshes::CLEANER, &body, glm::vec3(0.0f), glm::vec3(FIGURE_UNIT));

    // The contact sphere reaches up to the window the cleaner hangs from (1.25 above it and
    // 1 nearer the facade, which the figure's half turn puts at local -z).
    GameObject& sphere = Create("contactSphere", &cleaner);
    sphere.GetTransform().SetLocalPosition(glm::vec3(0.0f, 1.25f, -1.0f) / CLEANER_REST_SCALE);
    // The sphere has its own rigid body, fully frozen, and its collider is a trigger. It follows
    // the cleaner as its child, and its radius of 0.3 shrinks and grows with the cleaner's scale.
    sphere.AddComponent<RigidBody>().constraints = RigidBody::FREEZE_ALL;
    SphereCollider& ball = sphere.AddComponent<SphereCollider>();
    ball.SetTrigger(true);
    ball.radius = 0.3f / CLEANER_REST_SCALE;
    OnSphereController& contact = sphere.AddComponent<OnSphereController>();
    contact.clean = out_.cleanLook;
    contact.cleanPartic = cleanPartic_;

    // The rope stays at the root, so the scales of the cleaner and body do not distort it. Its
    // controller gets both ends: the body and the crane's hook.
    GameObject& rope =
        Shape("rope", meshes::ROPE, nullptr, glm::vec3(0.0f), glm::vec3(0.005f, 1.0f, 0.005f));
    out_.rope = &rope;
    RopeController& ropeController = rope.AddComponent<RopeController>();
    ropeController.body = &body;
    ropeController.crane = craneHook_;
}

void Builder::BuildMainCamera() {
    GameObject& camera = Create(names::MAIN_CAMERA);
    out_.mainCamera = &camera;
    if (const auto* view = CameraController::FindBuildingView(1)) {
        camera.GetTransform().SetPosition(view->cameraPosition);
        camera.GetTransform().SetLocalEulerAngles({view->cameraPitch, 0.0f, 0.0f});
    }
    camera.AddComponent<Camera>();
    // The controllers share the camera's object. Their addresses are kept in out_ because
    // BuildCanvas dereferences the swipe, floor and button controllers without a null check, so
    // this step must come first.
    out_.swipe = &camera.AddComponent<SwipeController>();
    out_.floorController = &camera.AddComponent<FloorController>();
    out_.buttons = &camera.AddComponent<ButtonHandler>();
    out_.camera = &camera.AddComponent<CameraController>();
    out_.sound = &camera.AddComponent<SoundManager>();
    out_.cleanerController = &camera.AddComponent<CleanerController>();

    SoundManager& sound = *out_.sound;
    sound.makara = {std::string(sounds::MAKARA)};
    sound.movementMan = {std::string(sounds::MOVEMENT_MAN)};
    sound.obstacleMan = {std::string(sounds::OBSTACLE_MAN)};
    sound.floorCompleted = {std::string(sounds::FLOOR_COMPLETED)};
    sound.emptyfloorCompleted = {std::string(sounds::EMPTY_FLOOR_COMPLETED)};
    sound.buildingCompleted = {std::string(sounds::BUILDING_COMPLETED)};
    sound.betweenFloors = {std::string(sounds::BETWEEN_FLOORS)};
    sound.source1 = &Create("source1", &camera).AddComponent<AudioSource>();
    sound.source2 = &Create("source2", &camera).AddComponent<AudioSource>();
    sound.source3 = &Create("source3", &camera).AddComponent<AudioSource>();
    sound.source1->volume = 0.8f;
}

// The default parent is read from out_.canvas at the time of the call, so the canvas has to be
// stored there before any of the UI helpers is used.
GameObject& Builder::UiImage(std::string_view name, GameObject* parent, glm::vec2 position,
                             glm::vec2 size, std::string_view sprite) {
    GameObject& object = Create(name, parent != nullptr ? parent : out_.canvas);
    object.GetTransform().SetLocalPosition({position, 0.0f});
    Image& image = object.AddComponent<Image>();
    image.size = size;
    image.sprite = sprite;
    return object;
}

Text& Builder::UiText(std::string_view name, GameObject* parent, glm::vec2 position, glm::vec2 size,
                      const std::string& text, float fontSize, glm::vec4 color) {
    GameObject& object = Create(name, parent != nullptr ? parent : out_.canvas);
    object.GetTransform().SetLocalPosition({position, 0.0f});
    Text& label = object.AddComponent<Text>();
    label.size = size;
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

GameObject& Builder::UiButton(std::string_view name, glm::vec2 position, glm::vec2 size,
                              std::string_view sprite, std::function<void()> onClick) {
    // No sprite: the button's pictures are its children.
    GameObject& object =
        sprite.empty() ? Create(name, out_.canvas) : UiImage(name, nullptr, position, size, sprite);
    // Needed for the button without a sprite, which skips UiImage and so has no position yet; for
    // the others it repeats the same value.
    object.GetTransform().SetLocalPosition({position, 0.0f});
    Button& button = object.AddComponent<Button>();
    button.size = size;
    button.onClick = std::move(onClick);
    // Keyed by name, so a second button of the same name would replace the first in the map. The
    // entry still holds after the object is given another parent, as happens with the Next button.
    out_.uiButtons[std::string(name)] = &object;
    return object;
}

void Builder::Anchor(GameObject& object, EdgeAnchor::Horizontal horizontal,
                     EdgeAnchor::Vertical vertical) {
    EdgeAnchor& anchor = object.AddComponent<EdgeAnchor>();
    anchor.horizontal = horizontal;
    anchor.vertical = vertical;
}

GameObject& Builder::Effect(std::string_view name, GameObject* parent, glm::vec3 position) {
    GameObject& object = Create(name, parent != nullptr ? parent : out_.canvas);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<ParticleSystem>().burstCount = 60;
    return object;
}

void Builder::BuildCanvas() {
    GameObject& canvas = Create("Canvas");
    canvas.AddComponent<Canvas>();
    // Stored before the first helper runs, since the helpers attach their objects to it when no
    // parent is given.
    out_.canvas = &canvas;
    // The click handlers capture this reference, which stands for the ButtonHandler component
    // itself. They therefore stay valid after this method returns, for as long as that component
    // lives.
    ButtonHandler& buttons = *out_.buttons;
    SwipeController& swipe = *out_.swipe;

    // Home screen, in its home positions; Back starts above the top edge.
    buttons.playBtn = &UiButton(names::PLAY_BUTTON, {0, -625}, {420, 170}, sprites::BUTTON_PLAY,
                                [&buttons] { buttons.OnPlayPressed(); });
    buttons.vibratoBtn =
        &UiButton(names::VIBRATION_BUTTON, {-170, -835}, {150, 150}, sprites::VIBRATION_ON,
                  [&buttons] { buttons.OnVibratoClicked(); });
    buttons.soundBtn = &UiButton(names::SOUND_BUTTON, {170, -835}, {150, 150}, sprites::SOUND_ON,
                                 [&buttons] { buttons.OnSoundClicked(); });
    // The link's place is 10 units above the bottom edge, so its panel and label sit above
    // that place rather than around it, or half of them would be off the screen; the button's
    // rectangle reaches up over the whole panel.
    buttons.privacyBtn = &UiButton(names::PRIVACY_BUTTON, {0, -950}, {240, 100}, "",
                                   [&buttons] { buttons.OnPrivacyPolicy(); });
    // Relative to the button at -950 the panel is centred at +24 and is 52 high, so it covers -952
    // to -900, just above the bottom edge at -960. Its top meets the top of the button's 100 high
    // rectangle.
    GameObject& privacyPanel =
        UiImage("privacyPanel", buttons.privacyBtn, {0, 24}, {240, 52}, sprites::BUTTON_LINK);
    UiText("privacyLabel", &privacyPanel, {0, 0}, {240, 52}, "Privacy Policy", 30);
    buttons.backBtn = &UiButton(names::BACK_BUTTON, {-430, 1200}, {150, 110}, sprites::BUTTON_BACK,
                                [&buttons] { buttons.OnBackPressed(); });
    // The screen's controls keep to its edges on a screen of another shape than 9:16: Back
    // to the top-left corner, the bar to the top, Play, the switches and the link to the
    // bottom.
    Anchor(*buttons.backBtn, EdgeAnchor::Horizontal::Left, EdgeAnchor::Vertical::Top);
    for (GameObject* bottom :
         {buttons.playBtn, buttons.vibratoBtn, buttons.soundBtn, buttons.privacyBtn}) {
        Anchor(*bottom, EdgeAnchor::Horizontal::Centre, EdgeAnchor::Vertical::Bottom);
    }
    buttons.yesVibrato = sprites::VIBRATION_ON;
    buttons.noVibrato = sprites::VIBRATION_OFF;
    buttons.yesSound = sprites::SOUND_ON;
    buttons.noSound = sprites::SOUND_OFF;

    // The progress bar through the building; the marker rides from -200 to +200.
    GameObject& bar = Create("progressBar", &canvas);
    bar.GetTransform().SetLocalPosition({60, 800, 0});
    Anchor(bar, EdgeAnchor::Horizontal::Centre, EdgeAnchor::Vertical::Top);
    // The numbers belong together: the fill is 400 wide and so covers the marker's whole ride, the
    // back adds 15 at either end, and the badges at -270 and +270 begin 225 from the middle, clear
    // of the back's 215.
    swipe.sliderObj1 = &UiImage("sliderBack", &bar, {0, 0}, {430, 44}, sprites::BAR_BACK);
    swipe.sliderObj2 = &UiImage("sliderFill", &bar, {0, 0}, {400, 30}, sprites::BAR_FILL);
    swipe.sliderObj3 = &UiImage("sliderHead", &bar, {-200, 0}, {64, 64}, sprites::BAR_HEAD);
    swipe.sliderObj4 = &UiImage("sliderBegin", &bar, {-270, 0}, {90, 90}, sprites::BADGE);
    swipe.sliderObj5 = &UiImage("sliderEnd", &bar, {270, 0}, {90, 90}, sprites::BADGE);
    FloorController& floor = *out_.floorController;
    floor.sliderFill = swipe.sliderObj2->GetComponent<Image>();
    // An empty fill matches the marker's start at -200; changing only one of them would make the
    // bar contradict itself at the start.
    floor.sliderFill->fillAmount = 0.0f;
    floor.Head = swipe.sliderObj3->GetComponent<Image>();
    floor.beginText = &UiText("beginText", swipe.sliderObj4, {0, 0}, {90, 90}, "1", 44);
    floor.endText = &UiText("endText", swipe.sliderObj5, {0, 0}, {90, 90}, "2", 44);
    swipe.sliderHead = swipe.sliderObj3;

    // The win dialog: one panel for the swipe controller and the button handler.
    GameObject& dialog =
        UiImage("winDialog", nullptr, {0, 120}, {860, 900}, sprites::DIALOG_NORMAL);
    dialog.SetActive(false);
    // Both controllers hold the same object, so a change of its active state by one is seen by the
    // other.
    swipe.winDialog = &dialog;
    buttons.finishDialog = &dialog;
    swipe.dialogBGImg = dialog.GetComponent<Image>();
    swipe.winText = &UiText("winText", &dialog, {0, 300}, {760, 140}, "", 84);
    GameObject& completed = Create("completedText", &dialog);
    completed.GetTransform().SetLocalPosition({0, 60, 0});
    swipe.completedText = &completed;
    swipe.dialogTxt = &UiText("dialogTxt", &completed, {0, 0}, {700, 120}, "Completed!", 70);
    GameObject& next = UiButton(names::NEXT_BUTTON, {0, -250}, {420, 170}, sprites::BUTTON_NEXT,
                                [&buttons] { buttons.OnNextPressed(); });
    // UiButton puts its object under the canvas, so the button is moved into the dialog afterwards
    // and then shows and hides with it. The local position is set again after the move, so that it
    // counts from the dialog's centre.
    next.SetParent(&dialog);
    next.GetTransform().SetLocalPosition({0, -250, 0});
    swipe.nextBtn = &next;
    // The image exists because this button was given a sprite; a button made without one has no
    // Image component to fetch.
    swipe.dialogBtnImg = next.GetComponent<Image>();
    swipe.dialogBtnTxt = &UiText("dialogBtnTxt", &next, {0, 0}, {400, 150}, "Next", 64, PAPER);
    swipe.normalBg = sprites::DIALOG_NORMAL;
    swipe.epicBg = sprites::DIALOG_EPIC;
    swipe.normalBtn = sprites::BUTTON_NEXT;
    swipe.epicBtn = sprites::BUTTON_GO;

    GameObject& finish = UiImage("finishAnimation", nullptr, {0, 560}, {700, 260}, sprites::STARS);
    finish.SetActive(false);
    swipe.finishAnimation = &finish;
    // The effects hang from the canvas, not from the dialog, so hiding or showing the dialog does
    // not switch them.
    swipe.confetti = &Effect("confetti", nullptr, {-300, 700, 0});
    swipe.confetti2 = &Effect("confetti2", nullptr, {300, 700, 0});
    swipe.confettiFountaion = &Effect("confettiFountaion", nullptr, {0, -900, 0});

    // The tutorial overlay and its hand.
    tutoParent_ = &Create("tutorial", &canvas);
    // Switching the parent covers the hand as well, which is why both pointers are kept for the
    // cleaner controller.
    tutoParent_->SetActive(false);
    tutoHand_ = &UiImage("tutoHand", tutoParent_, {0, -700}, {160, 160}, sprites::HAND);
}

void Builder::BuildServices() {
    Create("Initializer").AddComponent<Initializer>();
    // This object's name comes from the settings, so that callbacks addressed to that name find
    // it.
    Logger& logger = Create(settings_.services.callbackObjectName).AddComponent<Logger>();
    logger.settings = settings_.services;
    Create("LocalNotificationManager").AddComponent<LocalNotificationManager>();
}

// Runs after the other steps, because it copies pointers that they have left in the fields; run
// earlier, it would hand out nulls without any error.
void Builder::Wire() {
    SwipeController& swipe = *out_.swipe;
    swipe.cleaner = out_.cleaner;
    swipe.cleanWindow = out_.cleanLook;
    swipe.cleanPartic = cleanPartic_;

    ButtonHandler& buttons = *out_.buttons;
    buttons.cranePart1 = cranePart1_;
    buttons.cranePart2 = cranePart2_;
    // An empty address leaves the handler's built-in default in place.
    if (!settings_.privacyPolicyBaseAddress.empty()) {
        buttons.privacyPolicyBaseAddress = settings_.privacyPolicyBaseAddress;
    }

    CameraController& camera = *out_.camera;
    camera.crane = out_.crane;
    camera.cleaner = out_.cleaner;

    CleanerController& cleaner = *out_.cleanerController;
    cleaner.cleaner = out_.cleaner;
    cleaner.tutoHand = tutoHand_;
    cleaner.tutoParent = tutoParent_;

    Assigner& assigner = Create("Assigner").AddComponent<Assigner>();
    // The assigner, the contact sphere and the swipe controller get the same clean material
    // object. The list of dirt looks is likewise a list of shared pointers to the materials the
    // windows already use.
    assigner.clean = out_.cleanLook;
    assigner.dirty = out_.dirtLooks;
}

GameScene Builder::Build() {
    // The defaults first: every later step may read the store.
    BuildServices();
    BuildLooks();
    BuildTemplates();
    BuildBuildings();
    BuildEpicFloors();
    BuildCrane();
    BuildCleaner();
    BuildMainCamera();
    BuildCanvas();
    Wire();
    // Returns a copy. Its raw pointers refer to objects held by the scene, so they are usable only
    // while the scene keeps those objects.
    return out_;
}

}  // namespace

// The Builder lives only for this call and so do its references to the floors and settings; the
// click handlers refer to the button component and not to the Builder.
GameScene BuildGameScene(Scene& scene, const std::map<int, FloorLayout>& floors,
                         const SceneSettings& settings) {
    return Builder(scene, floors, settings).Build();
}

}  // namespace telvanor
