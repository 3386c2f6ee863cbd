// The state of the run as the members of one JSON line. Every field is documented in
// docs/sim.md; the names follow the game's own fields and keys.
#include "scene/state_dump.h"

#include <string>

#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "floor/floor_controller.h"
#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

namespace telvanor {

namespace {

// Holds the flag's address rather than its value, so each dump reads the flag as it is at that
// moment.
struct Flag {
    const char* name;
    const bool* value;
};

// The flags are static members, so their addresses are constants and the table can be constexpr.
// Row order is output order, and a new bool flag needs only a new row here.
constexpr Flag FLAGS[] = {
    {"SwipeController.upMove", &SwipeController::upMove},
    {"SwipeController.downMove", &SwipeController::downMove},
    {"SwipeController.leftMove", &SwipeController::leftMove},
    {"SwipeController.rightMove", &SwipeController::rightMove},
    {"SwipeController.isMoving", &SwipeController::isMoving},
    {"SwipeController.checkWin", &SwipeController::checkWin},
    {"SwipeController.acceptInput", &SwipeController::acceptInput},
    {"SwipeController.finished", &SwipeController::finished},
    {"SwipeController.oneTimer", &SwipeController::oneTimer},
    {"SwipeController.winDialogActive", &SwipeController::winDialogActive},
    {"ButtonHandler.PlayPressed", &ButtonHandler::PlayPressed},
    {"ButtonHandler.pastFloor", &ButtonHandler::pastFloor},
    {"CameraController.nextBuilding", &CameraController::nextBuilding},
    {"CameraController.prevBuilding", &CameraController::prevBuilding},
    {"CameraController.moveCleaner", &CameraController::moveCleaner},
    {"CleanerController.startTheGame", &CleanerController::startTheGame},
    {"CleanerController.startCleanerAnim", &CleanerController::startCleanerAnim},
    {"CleanerController.oneTimer", &CleanerController::oneTimer},
    {"CleanerController.swipeTutorial", &CleanerController::swipeTutorial},
};

// A null object counts as not shown, and so does one that is not active in the hierarchy, so
// callers can pass optional parts directly.
bool Shown(const GameObject* object) {
    return object != nullptr && object->ActiveInHierarchy();
}

// Prefers the player on the figure itself, then takes the first one found among its active
// descendants. A player on an inactive part is passed over, and null comes back when there is
// none, which the caller has to handle.
const AnimationPlayer* FigureAnimation(const GameObject& figure) {
    if (const auto* own = figure.GetComponent<AnimationPlayer>()) {
        return own;
    }
    for (const GameObject* part : Scene::ActiveDescendants(figure)) {
        if (const auto* found = part->GetComponent<AnimationPlayer>()) {
            return found;
        }
    }
    return nullptr;
}

void WriteFlags(JsonLine& line) {
    line.Key("flags").BeginObject();
    for (const Flag& flag : FLAGS) {
        line.Key(flag.name).Bool(*flag.value);
    }
    // Written outside the table because it is a number and the table holds only bools; it still
    // lands in the same "flags" object.
    line.Key("CleanerController.startTime").Number(CleanerController::startTime);
    line.EndObject();
}

// Mixes two sources: position, scale and rotation come from the cleaner's transform, while row and
// column are what the swipe controller holds. Position is in world space, but scale and rotation
// are local to the parent.
void WriteCleaner(JsonLine& line, const GameScene& game) {
    line.Key("cleaner").BeginObject();
    const Transform& t = game.cleaner->GetTransform();
    line.Key("position").Vector(t.Position());
    line.Key("row").Number(game.swipe->CurrentPositionRow());
    line.Key("column").Number(game.swipe->CurrentPositionColumn());
    line.Key("scale").Vector(t.LocalScale());
    line.Key("rotation").Vector(t.LocalEulerAngles());
    const AnimationPlayer* animation = FigureAnimation(*game.cleaner);
    // A figure without a player still gets the key, with empty text, so the set of members stays
    // the same from dump to dump.
    line.Key("animation").Text(animation != nullptr ? animation->CurrentState() : "");
    line.EndObject();
}

// The number is written even when the scene has no object for that floor; "windows" is then an
// empty object rather than a missing one.
void WriteFloor(JsonLine& line, const Scene& scene, int floor) {
    line.Key("floor").BeginObject();
    line.Key("number").Number(floor);
    line.Key("windows").BeginObject();
    if (const GameObject* object = scene.Find(names::FloorObjectName(floor))) {
        for (const GameObject* window : Scene::ActiveDescendants(*object)) {
            // The tag test is a substring match, so longer tags that contain tags::WINDOW pass
            // too. The comma test keeps only objects named by cell, such as "1,1", and drops other
            // tagged parts of the floor.
            if (window->Tag().find(tags::WINDOW) == std::string::npos ||
                window->Name().find(',') == std::string::npos) {
                continue;
            }
            line.Key(window->Name()).BeginObject();
            line.Key("tag").Text(window->Tag());
            line.Key("position").Vector(window->GetTransform().Position());
            line.EndObject();
        }
    }
    line.EndObject();
    line.EndObject();
}

void WriteProgress(JsonLine& line, const FloorController& bar) {
    line.Key("progress").BeginObject();
    line.Key("fill").Number(bar.sliderFill->fillAmount);
    // The head's x is local to its parent, so it does not compare directly with world positions
    // elsewhere in the dump.
    line.Key("head").Number(bar.Head->Object().GetTransform().LocalPosition().x);
    line.Key("begin").Text(bar.beginText->text);
    line.Key("end").Text(bar.endText->text);
    line.EndObject();
}

// Texts, scale and background are written whether or not the dialog shows, so read them together
// with "visible". The dialog object has to exist even while hidden, because its scale is read
// without a null check.
void WriteDialog(JsonLine& line, const SwipeController& swipe) {
    line.Key("dialog").BeginObject();
    line.Key("visible").Bool(Shown(swipe.winDialog));
    line.Key("title").Text(swipe.winText->text);
    line.Key("status").Text(swipe.dialogTxt->text);
    line.Key("caption").Text(swipe.dialogBtnTxt->text);
    line.Key("scale").Number(swipe.winDialog->GetTransform().LocalScale().x);
    // Epic is judged from the background picture now set, not from the floor number.
    line.Key("epic").Bool(swipe.dialogBGImg->sprite == swipe.epicBg);
    line.EndObject();
}

void WriteMenu(JsonLine& line, const ButtonHandler& buttons) {
    const std::pair<std::string_view, const GameObject*> menu[] = {
        {names::PLAY_BUTTON, buttons.playBtn},       {names::VIBRATION_BUTTON, buttons.vibratoBtn},
        {names::SOUND_BUTTON, buttons.soundBtn},     {names::BACK_BUTTON, buttons.backBtn},
        {names::PRIVACY_BUTTON, buttons.privacyBtn},
    };
    line.Key("buttons").BeginObject();
    for (const auto& [name, object] : menu) {
        line.Key(name).BeginObject();
        // This y is the button's local position, which can differ from the canvas position under
        // "at".
        line.Key("y").Number(object->GetTransform().LocalPosition().y);
        line.Key("active").Bool(Shown(object));
        // Where it is drawn and tapped: its centre on the canvas, moved with the screen's
        // edges it keeps to.
        const glm::vec2 at = PlaceOnCanvas(*object).position;
        line.Key("at").BeginObject();
        line.Key("x").Number(at.x);
        line.Key("y").Number(at.y);
        line.EndObject();
        line.EndObject();
    }
    line.EndObject();
    // Gives the name of the sprite an object shows, or empty text when it has no Image component.
    auto image = [](const GameObject* object) {
        const Image* shown = object->GetComponent<Image>();
        return shown != nullptr ? shown->sprite : std::string();
    };
    line.Key("switches").BeginObject();
    // The switch states are read from the pictures on the buttons, not from the preferences, so
    // they tell what the player sees. Any sprite other than the "yes" one reads as "off".
    line.Key("sound").Text(image(buttons.soundBtn) == buttons.yesSound ? "on" : "off");
    line.Key("vibration").Text(image(buttons.vibratoBtn) == buttons.yesVibrato ? "on" : "off");
    line.EndObject();
}

}  // namespace

// Writes members only, so the caller must have opened the enclosing object and must close it
// afterwards. The preferences come out in key order, because a std::map is walked sorted.
void WriteStateDump(JsonLine& line, const GameScene& game, const Scene& scene,
                    const std::map<std::string, std::int32_t>& prefs) {
    line.Key("prefs").BeginObject();
    for (const auto& [key, value] : prefs) {
        line.Key(key).Number(value);
    }
    line.EndObject();
    WriteFlags(line);
    // Follows the play flag alone; an open win dialog does not change it and is reported under
    // "dialog".
    line.Key("screen").Text(ButtonHandler::PlayPressed ? "game" : "home");
    WriteCleaner(line, game);
    // The floor comes from the passed preferences: a stored 12 dumps floor 12, and no stored value
    // gives floor 0. The key is copied into a std::string because this map's find takes its own
    // key type.
    const auto floor = prefs.find(std::string(keys::CURRENT_FLOOR));
    WriteFloor(line, scene, floor == prefs.end() ? 0 : floor->second);
    WriteProgress(line, *game.floorController);
    WriteDialog(line, *game.swipe);

    line.Key("camera").BeginObject();
    const Transform& camera = game.mainCamera->GetTransform();
    line.Key("position").Vector(camera.Position());
    line.Key("rotation").Vector(camera.LocalEulerAngles());
    line.Key("currentBuild").Number(game.camera->currentBuild);
    line.EndObject();

    line.Key("crane").BeginObject();
    line.Key("position").Vector(game.camera->crane->GetTransform().Position());
    // The crane counts as shown only when both of its parts are; one part alone gives false.
    line.Key("shown").Bool(Shown(game.buttons->cranePart1) && Shown(game.buttons->cranePart2));
    line.EndObject();

    WriteMenu(line, *game.buttons);
    line.Key("tutorial").BeginObject();
    // Reads the tutorial's parent object, so the tutorial counts as hidden when that object or an
    // ancestor is inactive.
    line.Key("visible").Bool(Shown(game.cleanerController->tutoParent));
    line.EndObject();
}

}  // namespace telvanor
