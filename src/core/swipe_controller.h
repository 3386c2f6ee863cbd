#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/sequence.h"
#include "rules/slide_rule.h"

namespace telvanor {

class GameObject;
class Image;
class Material;
class Text;

// The player's hand on the facade. It reads swipes (and, for tools, arrow keys), starts one
// slide move of the cleaner per swipe on the game screen or asks the camera to browse
// buildings on the home screen, finds where a slide ends (a block on ice: on through open
// cells until the next step would leave the floor's grid or its bound), slides the cleaner
// there and sweeps the windows on the path clean. The grid is read from the names of the
// floor object's active descendants once per move (and on every question asked from outside),
// never kept, and handed to the game's one slide rule, `Slide` (rules/slide_rule.h), which the
// replay and the floors solver use too. Its flags are how the
// other controllers hear about moves and finishes.
//
// It also finishes floors: at the end of every tick in which `checkWin` is raised it asks the
// floor controller whether "currentFloor" is all clean; if so every clean window shines and,
// once per floor (`oneTimer`), BringWinDialog records the progress, reports the finish and
// pops up the win dialog of the floor's kind, or lets a plain floor move on by itself.
//
// One job per file: input and dispatch in swipe_controller.cpp, moving and sweeping in
// swipe_moves.cpp, finishing a floor and the win dialog in swipe_finish.cpp.
class SwipeController final : public Component {
  public:
    // Fields in the scene's declaration order; "static" ones are the shared flags (one copy
    // per run; ResetSharedFlags restores these values).

    // A swipe read while no move runs; lives for one tick.
    bool swipeRight = false;
    bool swipeLeft = false;
    bool swipeUp = false;
    bool swipeDown = false;
    // A swipe read during a move; kept until a tick can dispatch it.
    bool secondSwipeRight = false;
    bool secondSwipeLeft = false;
    bool secondSwipeUp = false;
    bool secondSwipeDown = false;

    static inline bool upMove = false;  // direction of the last move
    static inline bool downMove = false;
    static inline bool leftMove = false;
    static inline bool rightMove = false;

    glm::vec2 startPos{0.0f};  // where the current touch began, in screen widths
    // Game clock when the current touch began. Held like the clock itself, in double seconds,
    // so that a touch of exactly MAX_SWIPE_TIME still counts late in a session.
    double startTime = 0.0;

    static constexpr float MAX_SWIPE_TIME = 0.5f;        // seconds
    static constexpr float MIN_SWIPE_DISTANCE = 0.085f;  // screen widths

    static inline bool isMoving = false;  // a move is under way
    static inline bool checkWin = false;  // run the finish check on the next tick

    // Scene-supplied: the win dialog.
    GameObject* winDialog = nullptr;
    Text* winText = nullptr;
    GameObject* completedText = nullptr;
    GameObject* nextBtn = nullptr;

    static inline bool acceptInput = true;  // touches are read

    // Scene-supplied: the cleaner figure, the clean look and the burst at each cleaned window
    // (a template that is copied).
    GameObject* cleaner = nullptr;
    std::shared_ptr<Material> cleanWindow;
    GameObject* cleanPartic = nullptr;

    // Scene-supplied: the win dialog's particle effects.
    GameObject* confetti = nullptr;
    GameObject* confetti2 = nullptr;
    GameObject* confettiFountaion = nullptr;

    static inline bool finished = false;  // the finish check's result, within a tick
    static inline bool oneTimer = true;   // the win dialog may still start this floor

    // Scene-supplied.
    GameObject* sliderHead = nullptr;
    GameObject* finishAnimation = nullptr;

    static inline bool winDialogActive = false;  // a win dialog is on its way or showing

    // Scene-supplied: the five parts of the progress bar, hidden on epic floors.
    GameObject* sliderObj1 = nullptr;
    GameObject* sliderObj2 = nullptr;
    GameObject* sliderObj3 = nullptr;
    GameObject* sliderObj4 = nullptr;
    GameObject* sliderObj5 = nullptr;

    // Scene-supplied: the dialog's art.
    Image* dialogBGImg = nullptr;
    Image* dialogBtnImg = nullptr;
    Text* dialogTxt = nullptr;
    Text* dialogBtnTxt = nullptr;
    std::string epicBg;
    std::string normalBg;
    std::string epicBtn;
    std::string normalBtn;

    static void ResetFlags();

    void OnSceneStart() override;
    void Tick() override;

    // Reads this frame's first touch and records a swipe when it ends.
    void SwipeTouch();
    // Records swipes from the arrow keys pressed this frame. The game itself never calls it:
    // the desktop frontend is to turn arrow keys into quick swipes on the touch list instead.
    void SwipeKeyboard();

    // The row and column of the window the cleaner hangs on, or 0; both in one walk of the
    // floor.
    int CurrentPositionRow();
    int CurrentPositionColumn();
    GridCell CurrentPosition();
    // Where a slide in that direction ends: a row (up, down) or column (left, right) held as
    // a float; 0 when the cleaner is already at the edge in that direction.
    float CheckUpMoveable();
    float CheckDownMoveable();
    float CheckLeftMoveable();
    float CheckRightMoveable();

    // The slide moves, started by the tick.
    Sequence MoveUp();
    Sequence MoveDown();
    Sequence MoveLeft();
    Sequence MoveRight();

    // Seconds from the finish to the pop-up or, on a plain floor, to pastFloor.
    static constexpr float WIN_DIALOG_DELAY = 1.0f;

    // Started by the finish path. Its first step writes the progress ("floor" + F = 1,
    // "currentFloor" F + 1, "currentBuilding" + 1 after a building's last floor), the level's
    // end stamp and the finish reports before anything shows. The level L is "currentLevel",
    // the floor the cleaner was last sent to; the time since the last level is left out when
    // L - 1 has no end stamp (it would count from 1970). After WIN_DIALOG_DELAY it
    // pops the dialog up (the Next button at full size 0.725 s later) or raises
    // ButtonHandler::pastFloor. Every kind that is not an epic unlock shows the scene's own
    // caption on the button, so the "Go" of an unlock does not stay for the rest of the run.
    Sequence BringWinDialog();

  private:
    // How the slides of one direction differ from the others'; one table entry each.
    struct Direction;
    static const Direction UP_SLIDE;
    static const Direction DOWN_SLIDE;
    static const Direction LEFT_SLIDE;
    static const Direction RIGHT_SLIDE;

    // The floor as a move sees it, read in one walk over the floor object's descendants.
    struct FloorRead {
        std::vector<GameObject*> objects;  // the active descendants in hierarchy order
        SlideGrid grid;                    // the cells named by them and the floor's bounds
        GridCell cleaner;                  // the cell of the window it hangs on, or (0, 0)
    };

    int CurrentFloor() const;
    // The floor object's active descendants in hierarchy order (none if it is not found).
    std::vector<GameObject*> FloorObjects() const;
    void FloorObjects(std::vector<GameObject*>& out) const;
    // Whether the cleaner hangs on this object: an active window within the position band.
    // `at` is the cleaner's world position, looked up at the first window asked about.
    bool HangsOn(const GameObject& object, std::optional<glm::vec3>& at) const;
    FloorRead ReadFloor() const;
    // The slide from the cleaner's cell, with the reach's debug lines of that direction.
    SlideResult SlideFrom(const Direction& direction, const FloorRead& floor);
    float CheckMoveable(const Direction& direction);
    // Whether this frame's dispatch may handle a direction with these flags; if so it takes
    // them (lowers both) and stamps the player's activity.
    bool TakeSwipe(bool& swipe, bool& secondSwipe);
    void RecordSwipe(bool& swipe, bool& secondSwipe);

    // Coroutines take their direction by value: the frame keeps its own copy.
    Sequence Move(Direction direction);
    // The move's first step from reading the floor to the slide's tweens; the slide's seconds.
    float StartSlide(const Direction& direction);
    // Cleans the windows of `path` among `floorObjects`, one a wait.
    Sequence Sweep(std::vector<GameObject*> floorObjects, std::vector<GridCell> path);
    float SlideSeconds(const Direction& direction, float target, int from) const;
    void SlideTowards(const Direction& direction, const std::vector<GameObject*>& floorObjects,
                      const SlideResult& slide, float seconds);
    void CleanOne(GameObject& window);
    static void SetDirectionFlags(const Direction& direction);

    glm::vec2 startPixels_{0.0f};  // startPos in pixels, so travel is measured without rounding

    // The finish check, the shine and the start of BringWinDialog, at the end of every tick.
    void FinishPath();
    // BringWinDialog's first step up to the dialog's looks; the floor just finished.
    int RecordFinishedFloor();
    void ReportFinish(int floor);
    // Dresses the dialog for the kind of the floor, plays its sound and starts its effects;
    // whether the dialog pops up (false: a plain floor).
    bool DressWinDialog(int floor);

    // The button's caption as the scene gave it, shown again after an epic unlock's "Go".
    std::string sceneCaption_;
    // The floor's objects for CurrentPosition, asked every frame by the headless autopilot:
    // the list keeps its memory.
    std::vector<GameObject*> scratch_;
};

}  // namespace telvanor
