#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/sequence_guard.h"
#include "platform/whole_number.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "rules/slide_rule.h"
#include "ui/sound_manager.h"

// The swipe controller's moves: where the cleaner stands, where a slide ends, the slide
// itself and the sweep that cleans the windows on its path.

namespace telvanor {

namespace {

constexpr float VERTICAL_CELL_SECONDS = 0.05f;    // slide time per row
constexpr float HORIZONTAL_CELL_SECONDS = 0.07f;  // slide time per column
constexpr float ARRIVAL_SECONDS = 0.1f;           // scale back and straighten
constexpr float SWEEP_WAIT_SECONDS = 0.05f;       // per window
constexpr double PARTICLE_LIFETIME = 2.0;

constexpr float SLIDE_SCALE = 100.0f;
constexpr float ARRIVAL_SCALE = 120.0f;
constexpr glm::vec3 REST_ROTATION{0.0f, 180.0f, 0.0f};
constexpr float SIDEWAYS_TILT = 3.0f;  // degrees about z: + sliding left, - sliding right

constexpr float HANG_BELOW_WINDOW = 1.25f;  // the cleaner hangs this far below its window
constexpr float POSITION_BAND = 0.25f;      // how far from that spot it is still on the window
// World positions pass through float matrices and tween targets, so a cleaner placed exactly
// on the band's edge can come out a hair beyond it; this margin keeps the edge inclusive and
// is far below any spacing of windows.
constexpr float POSITION_MARGIN = 1e-3f;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The parts of a cell name "r,c" before and after its first comma (up to a second one), each
// read as a decimal integer; nothing where it is missing or not a number.
struct NameParts {
    std::optional<int> row;
    std::optional<int> column;
};

NameParts CellOfName(std::string_view name) {
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) {
        return {};
    }
    std::string_view second = name.substr(comma + 1);
    second = second.substr(0, second.find(','));
    return {ParseWholeNumber<int>(name.substr(0, comma)), ParseWholeNumber<int>(second)};
}

// Whether the object's name is `name`: the length and the end letters first, so that the many
// floor objects of other names ("3,4" beside "3,5") are told apart without comparing the rest.
bool Named(const GameObject& object, std::string_view name) {
    const std::string& own = object.Name();
    return own.size() == name.size() &&
           (name.empty() || (own.front() == name.front() && own.back() == name.back())) &&
           std::string_view(own) == name;
}

GameObject* FirstNamed(const std::vector<GameObject*>& objects, std::string_view name) {
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const GameObject* o) { return Named(*o, name); });
    return it == objects.end() ? nullptr : *it;
}

}  // namespace

struct SwipeController::Direction {
    SlideDirection slide;
    float cellSeconds;
    float epicFactor;       // slower slides in the epic buildings
    float tilt;             // z angle while sliding; 0: no tilt tween
    bool flagsAtFirstStep;  // the direction flags are set as the slide starts, or at its end
    bool logsReach;         // "rowdon:" and "moveamount:" lines
};

const SwipeController::Direction SwipeController::UP_SLIDE{.slide = SlideDirection::Up,
                                                           .cellSeconds = VERTICAL_CELL_SECONDS,
                                                           .epicFactor = 1.3f,
                                                           .tilt = 0.0f,
                                                           .flagsAtFirstStep = true,
                                                           .logsReach = false};
const SwipeController::Direction SwipeController::DOWN_SLIDE{.slide = SlideDirection::Down,
                                                             .cellSeconds = VERTICAL_CELL_SECONDS,
                                                             .epicFactor = 1.22f,
                                                             .tilt = 0.0f,
                                                             .flagsAtFirstStep = true,
                                                             .logsReach = true};
const SwipeController::Direction SwipeController::LEFT_SLIDE{.slide = SlideDirection::Left,
                                                             .cellSeconds = HORIZONTAL_CELL_SECONDS,
                                                             .epicFactor = 1.24f,
                                                             .tilt = SIDEWAYS_TILT,
                                                             .flagsAtFirstStep = false,
                                                             .logsReach = false};
const SwipeController::Direction SwipeController::RIGHT_SLIDE{
    .slide = SlideDirection::Right,
    .cellSeconds = HORIZONTAL_CELL_SECONDS,
    .epicFactor = 1.24f,
    .tilt = -SIDEWAYS_TILT,
    .flagsAtFirstStep = false,
    .logsReach = true};

// ---- Position and reach

int SwipeController::CurrentFloor() const {
    return GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_FLOOR);
}

void SwipeController::FloorObjects(std::vector<GameObject*>& out) const {
    out.clear();
    // A floor number without a floor object ("currentFloor" 317 after the last floor) is an
    // empty grid: the cleaner is on no window and cannot slide.
    const GameObject* floor = GetScene().Find(names::FloorObjectName(CurrentFloor()));
    if (floor != nullptr) {
        Scene::ActiveDescendants(*floor, out);
    }
}

std::vector<GameObject*> SwipeController::FloorObjects() const {
    std::vector<GameObject*> objects;
    FloorObjects(objects);
    return objects;
}

bool SwipeController::HangsOn(const GameObject& object, std::optional<glm::vec3>& at) const {
    if (!Contains(object.Tag(), tags::WINDOW) || !object.ActiveInHierarchy()) {
        return false;
    }
    if (!at) {
        at = cleaner->GetTransform().Position();
    }
    const glm::vec3 window = object.GetTransform().Position();
    return std::abs(at->x - window.x) <= POSITION_BAND + POSITION_MARGIN &&
           std::abs((at->y + 1.0f) - window.y) <= POSITION_BAND + POSITION_MARGIN;
}

GridCell SwipeController::CurrentPosition() {
    FloorObjects(scratch_);
    std::optional<glm::vec3> at;
    for (const GameObject* object : scratch_) {
        if (HangsOn(*object, at)) {
            const NameParts cell = CellOfName(object->Name());
            return {cell.row.value_or(0), cell.column.value_or(0)};
        }
    }
    return {0, 0};
}

int SwipeController::CurrentPositionRow() {
    return CurrentPosition().row;
}

int SwipeController::CurrentPositionColumn() {
    return CurrentPosition().column;
}

SwipeController::FloorRead SwipeController::ReadFloor() const {
    FloorRead floor;
    floor.objects = FloorObjects();
    floor.grid.bounds = BoundsOfFloor(CurrentFloor());
    bool found = false;  // the first window the cleaner hangs on is its cell
    std::optional<glm::vec3> at;
    for (const GameObject* object : floor.objects) {
        const NameParts cell = CellOfName(object->Name());
        if (cell.row && cell.column) {
            floor.grid.open.Open({*cell.row, *cell.column});
        }
        if (!found && HangsOn(*object, at)) {
            found = true;
            floor.cleaner = {cell.row.value_or(0), cell.column.value_or(0)};
        }
    }
    return floor;
}

SlideResult SwipeController::SlideFrom(const Direction& direction, const FloorRead& floor) {
    SlideResult slide = Slide(floor.grid, floor.cleaner, direction.slide);
    // No lines when the slide is refused at the edge.
    if (direction.logsReach && !AtEdge(floor.grid.bounds, floor.cleaner, direction.slide)) {
        const int own = AxisOf(direction.slide).vertical ? floor.cleaner.row : floor.cleaner.column;
        DevelopmentLog& log = GetRuntime().GetPlatform().log;
        log.Write("rowdon:" + std::to_string(floor.cleaner.row));
        log.Write("moveamount:" + std::to_string(std::abs(slide.reach - own)));
    }
    return slide;
}

float SwipeController::CheckMoveable(const Direction& direction) {
    return static_cast<float>(SlideFrom(direction, ReadFloor()).reach);
}

float SwipeController::CheckUpMoveable() {
    return CheckMoveable(UP_SLIDE);
}

float SwipeController::CheckDownMoveable() {
    return CheckMoveable(DOWN_SLIDE);
}

float SwipeController::CheckLeftMoveable() {
    return CheckMoveable(LEFT_SLIDE);
}

float SwipeController::CheckRightMoveable() {
    return CheckMoveable(RIGHT_SLIDE);
}

// ---- Moves

Sequence SwipeController::MoveUp() {
    return Move(UP_SLIDE);
}

Sequence SwipeController::MoveDown() {
    return Move(DOWN_SLIDE);
}

Sequence SwipeController::MoveLeft() {
    return Move(LEFT_SLIDE);
}

Sequence SwipeController::MoveRight() {
    return Move(RIGHT_SLIDE);
}

float SwipeController::SlideSeconds(const Direction& direction, float target, int from) const {
    float seconds = static_cast<float>(AxisOf(direction.slide).stride) *
                    (target - static_cast<float>(from)) * direction.cellSeconds;
    const int building = GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_BUILDING);
    if (catalogue::IsEpicBuilding(building)) {
        seconds *= direction.epicFactor;
    }
    return seconds;
}

float SwipeController::StartSlide(const Direction& direction) {
    // The floor is read once for the whole move: the cleaner's cell, the open cells and the
    // objects the slide and its sweep look for.
    FloorRead floor = ReadFloor();
    SlideResult slide = SlideFrom(direction, floor);
    const int own = AxisOf(direction.slide).vertical ? floor.cleaner.row : floor.cleaner.column;
    const float seconds = SlideSeconds(direction, static_cast<float>(slide.reach), own);
    StartSequence(Sweep(floor.objects, std::move(slide.swept)));
    SlideTowards(direction, floor.objects, slide, seconds);
    return seconds;
}

Sequence SwipeController::Move(Direction direction) {
    isMoving = true;
    // A move stopped on its way (its controller stopped or gone) does not hold every later
    // swipe back.
    auto stopMoving = [] { isMoving = false; };
    SequenceGuard moving(stopMoving);
    const float seconds = StartSlide(direction);
    if (direction.flagsAtFirstStep) {
        SetDirectionFlags(direction);
    }
    co_await Wait(seconds);

    TweenSystem& tweens = GetRuntime().Tweens();
    tweens.Scale(*cleaner, ARRIVAL_SCALE, ARRIVAL_SECONDS);
    tweens.Rotate(*cleaner, REST_ROTATION, ARRIVAL_SECONDS);
    co_await Wait(ARRIVAL_SECONDS);

    moving.Run();
    if (!direction.flagsAtFirstStep) {
        SetDirectionFlags(direction);
    }
    checkWin = true;
}

void SwipeController::SlideTowards(const Direction& direction,
                                   const std::vector<GameObject*>& floorObjects,
                                   const SlideResult& slide, float seconds) {
    SoundManager& sounds = *Object().GetComponent<SoundManager>();
    if (slide.refused) {
        sounds.Source2Obstacle();
        return;
    }
    const GameObject* window =
        FirstNamed(floorObjects, names::WindowName(slide.end.row, slide.end.column));
    if (window == nullptr) {
        return;
    }
    sounds.Source2Movement();
    sounds.Source1Movement();
    TweenSystem& tweens = GetRuntime().Tweens();
    const glm::vec3 to = window->GetTransform().Position();
    if (AxisOf(direction.slide).vertical) {
        tweens.Scale(*cleaner, SLIDE_SCALE, seconds);
        tweens.MoveAxis(*cleaner, Axis::Y, to.y - HANG_BELOW_WINDOW, seconds);
    } else {
        tweens.MoveAxis(*cleaner, Axis::X, to.x, seconds);
        tweens.Scale(*cleaner, SLIDE_SCALE, seconds);
        tweens.Rotate(*cleaner, {REST_ROTATION.x, REST_ROTATION.y, direction.tilt},
                      ARRIVAL_SECONDS);
    }
}

void SwipeController::SetDirectionFlags(const Direction& direction) {
    upMove = direction.slide == SlideDirection::Up;
    downMove = direction.slide == SlideDirection::Down;
    leftMove = direction.slide == SlideDirection::Left;
    rightMove = direction.slide == SlideDirection::Right;
}

// ---- Cleaning sweeps

Sequence SwipeController::Sweep(std::vector<GameObject*> floorObjects, std::vector<GridCell> path) {
    // The list is taken once, as the sweep starts; windows are never destroyed, so it stays
    // valid while the sweep waits between windows.
    for (const GridCell cell : path) {
        const std::string name = names::WindowName(cell.row, cell.column);
        for (GameObject* object : floorObjects) {
            if (!Named(*object, name) || !Contains(object->Tag(), tags::WINDOW)) {
                continue;
            }
            CleanOne(*object);
            co_await Wait(SWEEP_WAIT_SECONDS);
        }
    }
}

void SwipeController::CleanOne(GameObject& window) {
    Scene& scene = GetScene();
    GameObject& burst = scene.Instantiate(*cleanPartic);
    if (auto* particles = burst.GetComponent<ParticleSystem>()) {
        // A sparkle says a window was cleaned: over a window already clean (his own, on a
        // refused swipe) the burst comes and goes as on any other, with no sparkles in it.
        if (window.Tag() == tags::CLEAN_WINDOW) {
            particles->burstCount = 0;
        }
        particles->Play();
    }
    const glm::vec3 at = window.GetTransform().Position();
    burst.GetTransform().SetPosition({at.x, at.y, at.z - 0.5f});
    if (Contains(window.Tag(), tags::DIRTY_PART)) {
        Object().GetComponent<FloorController>()->SliderFiller();
    }
    scene.Destroy(burst, PARTICLE_LIFETIME);
    // A window that already shows the clean look keeps it: setting it again would drop the
    // window's own copy, which a finished floor's shine may still be writing to (a swipe
    // queued during the finishing move sweeps over shining windows).
    if (auto* renderer = window.GetComponent<MeshRenderer>();
        renderer != nullptr && renderer->SharedMaterial() != cleanWindow) {
        renderer->SetMaterial(cleanWindow);
    }
    window.SetTag(std::string(tags::CLEAN_WINDOW));
}

}  // namespace telvanor
