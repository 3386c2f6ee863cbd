#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/sequence_guard.h"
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

// The part of a cell name "r,c" before (part 0) or after (part 1) its comma, read as a decimal
// integer; nothing when it is missing or not a number.
std::optional<int> NamePart(std::string_view name, int part) {
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view text = part == 0 ? name.substr(0, comma) : name.substr(comma + 1);
    text = text.substr(0, text.find(','));
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

GameObject* FirstNamed(const std::vector<GameObject*>& objects, std::string_view name) {
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const GameObject* o) { return o->Name() == name; });
    return it == objects.end() ? nullptr : *it;
}

}  // namespace

struct SwipeController::Direction {
    SlideDirection slide;
    bool vertical;  // along a column (rows change) or along a row
    int step;       // +1 towards higher rows or columns, -1 towards row or column 1
    float cellSeconds;
    float epicFactor;  // slower slides in the epic buildings
    float tilt;        // z angle while sliding; 0: no tilt tween
    bool flagsAtFirstStep;
    bool logsReach;  // "rowdon:" and "moveamount:" lines
    bool* flag;
    float (*reach)(SwipeController&);
    Sequence (*sweep)(SwipeController&, int from, float to, int across);
};

const SwipeController::Direction SwipeController::UP_SLIDE{
    SlideDirection::Up,
    true,
    +1,
    VERTICAL_CELL_SECONDS,
    1.3f,
    0.0f,
    true,
    false,
    &upMove,
    [](SwipeController& s) { return s.CheckUpMoveable(); },
    [](SwipeController& s, int from, float to, int across) {
        return s.WindowCleanUp(from, to, across);
    }};
const SwipeController::Direction SwipeController::DOWN_SLIDE{
    SlideDirection::Down,
    true,
    -1,
    VERTICAL_CELL_SECONDS,
    1.22f,
    0.0f,
    true,
    true,
    &downMove,
    [](SwipeController& s) { return s.CheckDownMoveable(); },
    [](SwipeController& s, int from, float to, int across) {
        return s.WindowCleanDown(from, to, across);
    }};
const SwipeController::Direction SwipeController::LEFT_SLIDE{
    SlideDirection::Left,
    false,
    -1,
    HORIZONTAL_CELL_SECONDS,
    1.24f,
    SIDEWAYS_TILT,
    false,
    false,
    &leftMove,
    [](SwipeController& s) { return s.CheckLeftMoveable(); },
    [](SwipeController& s, int from, float to, int across) {
        return s.WindowCleanLeft(from, to, across);
    }};
const SwipeController::Direction SwipeController::RIGHT_SLIDE{
    SlideDirection::Right,
    false,
    +1,
    HORIZONTAL_CELL_SECONDS,
    1.24f,
    -SIDEWAYS_TILT,
    false,
    true,
    &rightMove,
    [](SwipeController& s) { return s.CheckRightMoveable(); },
    [](SwipeController& s, int from, float to, int across) {
        return s.WindowCleanRight(from, to, across);
    }};

// ---- Position and reach

int SwipeController::CurrentFloor() const {
    return GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_FLOOR);
}

std::vector<GameObject*> SwipeController::FloorObjects() const {
    // A floor number without a floor object ("currentFloor" 317 after the last floor) is an
    // empty grid: the cleaner is on no window and cannot slide.
    const GameObject* floor = GetScene().Find(names::FloorObjectName(CurrentFloor()));
    if (floor == nullptr) {
        return {};
    }
    return Scene::ActiveDescendants(*floor);
}

int SwipeController::CurrentPositionPart(int part) {
    const glm::vec3 at = cleaner->GetTransform().Position();
    for (const GameObject* object : FloorObjects()) {
        if (!Contains(object->Tag(), tags::WINDOW) || !object->ActiveInHierarchy()) {
            continue;
        }
        const glm::vec3 window = object->GetTransform().Position();
        if (std::abs(at.x - window.x) <= POSITION_BAND + POSITION_MARGIN &&
            std::abs((at.y + 1.0f) - window.y) <= POSITION_BAND + POSITION_MARGIN) {
            return NamePart(object->Name(), part).value_or(0);
        }
    }
    return 0;
}

int SwipeController::CurrentPositionRow() {
    return CurrentPositionPart(0);
}

int SwipeController::CurrentPositionColumn() {
    return CurrentPositionPart(1);
}

float SwipeController::CheckMoveable(const Direction& direction) {
    const GridBounds bounds = BoundsOfFloor(CurrentFloor());
    const int column = CurrentPositionColumn();
    const int row = CurrentPositionRow();
    OpenCells openCells;
    for (const GameObject* object : FloorObjects()) {
        const std::optional<int> r = NamePart(object->Name(), 0);
        const std::optional<int> c = NamePart(object->Name(), 1);
        if (r && c) {
            openCells.Open({*r, *c});
        }
    }
    const int end = Reach(openCells, bounds, {row, column}, direction.slide);

    const int own = direction.vertical ? row : column;
    const int edge =
        direction.step > 0 ? (direction.vertical ? bounds.topRow : bounds.rightColumn) : 1;
    if (direction.logsReach && own != edge) {  // no lines when the slide is refused at the edge
        DevelopmentLog& log = GetRuntime().GetPlatform().log;
        log.Write("rowdon:" + std::to_string(row));
        log.Write("moveamount:" + std::to_string(std::abs(end - own)));
    }
    return static_cast<float>(end);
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
    float seconds = static_cast<float>(direction.step) * (target - static_cast<float>(from)) *
                    direction.cellSeconds;
    const int building = GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_BUILDING);
    if (catalogue::IsEpicBuilding(building)) {
        seconds *= direction.epicFactor;
    }
    return seconds;
}

Sequence SwipeController::Move(Direction direction) {
    isMoving = true;
    // A move stopped on its way (its controller stopped or gone) does not hold every later
    // swipe back.
    auto stopMoving = [] { isMoving = false; };
    SequenceGuard moving(stopMoving);
    int row = 0;
    int column = 0;
    float target = 0.0f;
    float seconds = 0.0f;
    std::vector<GameObject*> floorObjects;
    // The two kinds of move ask their questions in different orders.
    if (direction.vertical) {
        column = CurrentPositionColumn();
        target = direction.reach(*this);
        floorObjects = FloorObjects();
        row = CurrentPositionRow();
        StartSequence(direction.sweep(*this, row, target, column));
        seconds = SlideSeconds(direction, target, row);
    } else {
        row = CurrentPositionRow();
        target = direction.reach(*this);
        floorObjects = FloorObjects();
        column = CurrentPositionColumn();
        seconds = SlideSeconds(direction, target, column);
        StartSequence(direction.sweep(*this, column, target, row));
    }
    SlideTowards(direction, floorObjects, target, row, column, seconds);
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
                                   const std::vector<GameObject*>& floorObjects, float target,
                                   int row, int column, float seconds) {
    SoundManager& sounds = *Object().GetComponent<SoundManager>();
    if (target == 0.0f) {
        sounds.Source2Obstacle();
        return;
    }
    const int end = static_cast<int>(target);
    const std::string name =
        direction.vertical ? names::WindowName(end, column) : names::WindowName(row, end);
    const GameObject* window = FirstNamed(floorObjects, name);
    if (window == nullptr) {
        return;
    }
    sounds.Source2Movement();
    sounds.Source1Movement();
    TweenSystem& tweens = GetRuntime().Tweens();
    const glm::vec3 to = window->GetTransform().Position();
    if (direction.vertical) {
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
    upMove = false;
    downMove = false;
    leftMove = false;
    rightMove = false;
    *direction.flag = true;
}

// ---- Cleaning sweeps

Sequence SwipeController::WindowCleanUp(int tempRow, float row, int col) {
    return Sweep(UP_SLIDE, tempRow, row, col);
}

Sequence SwipeController::WindowCleanDown(int tempRow, float row, int col) {
    return Sweep(DOWN_SLIDE, tempRow, row, col);
}

Sequence SwipeController::WindowCleanLeft(int tempCol, float col, int row) {
    return Sweep(LEFT_SLIDE, tempCol, col, row);
}

Sequence SwipeController::WindowCleanRight(int tempCol, float col, int row) {
    return Sweep(RIGHT_SLIDE, tempCol, col, row);
}

Sequence SwipeController::Sweep(Direction direction, int from, float to, int across) {
    // The list is taken once; windows are never destroyed, so it stays valid while the sweep
    // waits between windows.
    const std::vector<GameObject*> floorObjects = FloorObjects();
    const GridCell start = direction.vertical ? GridCell{from, across} : GridCell{across, from};
    const std::vector<GridCell> path = SweptCells(start, direction.slide, static_cast<int>(to));
    for (const GridCell cell : path) {
        const std::string name = names::WindowName(cell.row, cell.column);
        for (GameObject* object : floorObjects) {
            if (object->Name() != name || !Contains(object->Tag(), tags::WINDOW)) {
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
