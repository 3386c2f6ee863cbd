#include "core/swipe_controller.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/swipe_world.h"

namespace telvanor {
namespace {

using testing::SwipeWorld;
using testing::WorldOptions;

constexpr double STEP_64 = 1.0 / 64.0;
constexpr double STEP_60 = 1.0 / 60.0;

const std::vector<std::string> FLOOR5_OPEN = {"oooo", "oooo", "oooo"};  // 3 rows, 4 columns

// Plain functions for the tables (g++ 12's UBSan misreads calls through member pointers).
void Up(SwipeWorld& w) {
    w.SwipeUp();
}
void Down(SwipeWorld& w) {
    w.SwipeDown();
}
void Left(SwipeWorld& w) {
    w.SwipeLeft();
}
void Right(SwipeWorld& w) {
    w.SwipeRight();
}

// The direction the reader recorded as a second swipe ('-' for none).
char SecondSwipe(const SwipeController& s) {
    std::string raised;
    if (s.secondSwipeUp) {
        raised += 'U';
    }
    if (s.secondSwipeDown) {
        raised += 'D';
    }
    if (s.secondSwipeLeft) {
        raised += 'L';
    }
    if (s.secondSwipeRight) {
        raised += 'R';
    }
    if (raised.size() > 1) {
        return '?';
    }
    return raised.empty() ? '-' : raised[0];
}

// ---- Reading swipes

TEST(SwipeReader, CountsTouchesUpToTheirLimitsAndTakesTheDominantAxis) {
    struct Case {
        const char* name;
        double step;
        int width;
        int height;
        glm::vec2 from;
        glm::vec2 to;
        int frames;  // from the frame the touch began to the frame it ended
        char expected;
        std::uint64_t beganAt = 0;  // frame number at which the touch began (0: the next)
    };
    // clang-format off
    const Case cases[] = {
        {"100 px up on 1080 (0.0926)", STEP_64, 1080, 1920, {540, 800}, {540, 900}, 8, 'U'},
        {"90 px up on 1080 (0.0833)", STEP_64, 1080, 1920, {540, 800}, {540, 890}, 8, '-'},
        {"100 px up on a taller screen", STEP_64, 1080, 2400, {540, 800}, {540, 900}, 8, 'U'},
        {"90 px up on a taller screen", STEP_64, 1080, 2400, {540, 800}, {540, 890}, 8, '-'},
        {"100 px down", STEP_64, 1080, 1920, {540, 900}, {540, 800}, 8, 'D'},
        {"exactly 0.085 widths right", STEP_64, 1000, 1920, {500, 500}, {585, 500}, 8, 'R'},
        {"exactly 0.085 widths left", STEP_64, 1000, 1920, {613, 77}, {528, 77}, 8, 'L'},
        {"just short of 0.085 widths", STEP_64, 1000, 1920, {500, 500}, {584, 500}, 8, '-'},
        {"diagonal up-right is up", STEP_64, 1080, 1920, {100, 100}, {300, 300}, 8, 'U'},
        {"diagonal up-left is up", STEP_64, 1080, 1920, {300, 100}, {100, 300}, 8, 'U'},
        {"diagonal down-right is down", STEP_64, 1080, 1920, {100, 300}, {300, 100}, 8, 'D'},
        {"diagonal down-left is down", STEP_64, 1080, 1920, {300, 300}, {100, 100}, 8, 'D'},
        {"a pixel more sideways", STEP_64, 1080, 1920, {100, 100}, {301, 300}, 8, 'R'},
        {"exactly 0.5 s at 1/64 s", STEP_64, 1080, 1920, {540, 800}, {540, 1000}, 32, 'U'},
        {"0.5 s and a frame at 1/64 s", STEP_64, 1080, 1920, {540, 800}, {540, 1000}, 33, '-'},
        {"exactly 0.5 s at 60 fps", STEP_60, 1080, 1920, {540, 800}, {540, 1000}, 30, 'U'},
        // 66/60 - 36/60 comes out a hair above 0.5 in doubles.
        {"exactly 0.5 s at 60 fps from frame 36", STEP_60, 1080, 1920, {540, 800}, {540, 1000},
         30, 'U', 36},
        {"0.5 s and a frame at 60 fps", STEP_60, 1080, 1920, {540, 800}, {540, 1000}, 31, '-'},
        {"exactly 0.5 s after an hour of play", STEP_60, 1080, 1920, {540, 800}, {540, 1000},
         30, 'U', 60 * 3600 + 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.step = c.step;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        SwipeWorld world(5, FLOOR5_OPEN, {1, 1}, options);
        if (c.beganAt != 0) {
            world.frames = c.beganAt;
        }
        SwipeController::isMoving = true;  // keeps what was read in the second-swipe flags
        world.Swipe(c.from, c.to, c.frames);
        EXPECT_EQ(SecondSwipe(*world.swipe), c.expected);
    }
}

TEST(SwipeReader, RecordsWhereAndWhenTheTouchBeganInScreenWidths) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    SwipeController::isMoving = true;
    world.Frames(3);
    world.TouchFrame(TouchPhase::Began, {270, 540});
    const double began = world.Now();
    world.TouchFrame(TouchPhase::Moved, {270, 700});
    EXPECT_EQ(world.swipe->startPos, glm::vec2(0.25f, 0.5f));  // both axes divided by the width
    EXPECT_EQ(world.swipe->startTime, began);
}

TEST(SwipeReader, CancelledTouchesAndASecondFingerStartAndEndNothing) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    SwipeController::isMoving = true;

    world.TouchFrame(TouchPhase::Began, {540, 800});
    world.TouchFrame(TouchPhase::Moved, {540, 900});
    world.TouchFrame(TouchPhase::Cancelled, {540, 1000});
    EXPECT_EQ(SecondSwipe(*world.swipe), '-');

    // Finger 0 rests while finger 1 makes a full swipe up as the second touch of the list.
    world.TouchFrame(TouchPhase::Began, {100, 100});
    const glm::vec2 firstStart = world.swipe->startPos;
    world.device.input.AddTouch({0, TouchPhase::Stationary, {100, 100}});
    world.device.input.AddTouch({1, TouchPhase::Began, {500, 500}});
    world.Frame();
    world.device.input.AddTouch({0, TouchPhase::Stationary, {100, 100}});
    world.device.input.AddTouch({1, TouchPhase::Ended, {500, 900}});
    world.Frame();
    EXPECT_EQ(SecondSwipe(*world.swipe), '-');
    EXPECT_EQ(world.swipe->startPos, firstStart);

    // Finger 0 lifts to the right of where it began: that is the swipe read.
    world.TouchFrame(TouchPhase::Ended, {400, 150});
    EXPECT_EQ(SecondSwipe(*world.swipe), 'R');
}

TEST(SwipeReader, TouchesAreIgnoredWhileInputIsOffButPendingSwipesStillPlay) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    SwipeController::acceptInput = false;
    world.Frames(2);
    const glm::vec2 startPos = world.swipe->startPos;
    const double startTime = world.swipe->startTime;
    world.SwipeUp();
    EXPECT_FALSE(SwipeController::isMoving);
    EXPECT_EQ(world.swipe->startPos, startPos);
    EXPECT_EQ(world.swipe->startTime, startTime);

    world.swipe->secondSwipeUp = true;
    world.Frame();
    EXPECT_TRUE(SwipeController::isMoving);
    EXPECT_FALSE(world.swipe->secondSwipeUp);
    world.FinishMove();
    EXPECT_EQ(world.CleanerCell(), (GridCell{3, 1}));
}

TEST(SwipeKeyboard, ArrowKeysBecomeSwipesOrSecondSwipesDuringAMove) {
    struct Case {
        std::vector<Key> keys;
        bool moving;
        const char* raised;  // first-swipe or second-swipe flags, in the order U D L R
    };
    const Case cases[] = {
        {{Key::Up}, false, "U"},
        {{Key::Left, Key::Down}, false, "DL"},
        {{Key::Right, Key::Up}, true, "UR"},
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
        world.swipe->swipeRight = true;  // lowered first, whatever is pressed
        SwipeController::isMoving = c.moving;
        for (Key key : c.keys) {
            world.device.input.PressKey(key);
        }
        world.swipe->SwipeKeyboard();
        const SwipeController& s = *world.swipe;
        std::string raised;
        const bool up = c.moving ? s.secondSwipeUp : s.swipeUp;
        const bool down = c.moving ? s.secondSwipeDown : s.swipeDown;
        const bool left = c.moving ? s.secondSwipeLeft : s.swipeLeft;
        const bool right = c.moving ? s.secondSwipeRight : s.swipeRight;
        raised += up ? "U" : "";
        raised += down ? "D" : "";
        raised += left ? "L" : "";
        raised += right ? "R" : "";
        EXPECT_EQ(raised, c.raised);
        if (c.moving) {
            EXPECT_FALSE(s.swipeUp || s.swipeDown || s.swipeLeft || s.swipeRight);
        }
    }
}

// ---- Dispatch

TEST(SwipeDispatch, HomeScreenBrowsesAndSwipesBeforeTheStartAreConsumed) {
    struct Case {
        const char* name;
        bool playPressed;
        bool startTheGame;
        void (*swipe)(SwipeWorld&);
        int buildingShown;  // by the camera, from building 2
    };
    const Case cases[] = {
        {"home, left: next building", false, true, Left, 3},
        {"home, right: previous building", false, true, Right, 1},
        {"home, up", false, true, Up, 2},
        {"home, down", false, false, Down, 2},
        {"home before any floor, left", false, false, Left, 3},
        {"game, not started, left", true, false, Left, 2},
        {"game, not started, right", true, false, Right, 2},
        {"game, not started, up", true, false, Up, 2},
        {"game, not started, down", true, false, Down, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld world(5, {"oooo", "oooo", "oooo"}, {2, 2});
        ButtonHandler::PlayPressed = c.playPressed;
        CleanerController::startTheGame = c.startTheGame;
        world.Frames(5);
        c.swipe(world);
        EXPECT_EQ(CleanerController::startTime, static_cast<float>(world.Now()));
        EXPECT_FALSE(SwipeController::isMoving);
        world.Frame();  // the camera hears the request in the same frame or the next
        EXPECT_EQ(world.cameraController->currentBuild, c.buildingShown);

        // The swipe is used up: nothing slides later either, once the cleaner is ready.
        CleanerController::startTheGame = true;
        for (int i = 0; i < 40; ++i) {
            world.Frame();
            EXPECT_FALSE(SwipeController::isMoving);
        }
        EXPECT_EQ(world.Window(2, 2)->Tag(), "dirtyWindow");
        EXPECT_EQ(world.device.audio.Played().size(), 0u);
    }
}

// The cell of the cleaner each time a move ends, for a run of frames.
std::vector<GridCell> CellsAtEachMoveEnd(SwipeWorld& world, int frameCount) {
    std::vector<GridCell> cells;
    bool wasMoving = SwipeController::isMoving;
    for (int i = 0; i < frameCount; ++i) {
        world.Frame();
        if (wasMoving && !SwipeController::isMoving) {
            cells.push_back(world.CleanerCell());
        }
        wasMoving = SwipeController::isMoving;
    }
    return cells;
}

TEST(SwipeDispatch, SwipesDuringAMoveWaitForItAndPlayLeftRightDownUp) {
    // Floor 1 (3 x 3, all open), cleaner at (1, 1). A first swipe up; during that move four
    // more swipes in some order. They play left (at the edge: no slide), right, down, up.
    const std::vector<GridCell> expected = {{3, 1}, {3, 1}, {3, 3}, {1, 3}, {3, 3}};
    using SwipeFn = void (*)(SwipeWorld&);
    const SwipeFn up = [](SwipeWorld& w) { w.Swipe({540, 800}, {540, 1000}, 1); };
    const SwipeFn down = [](SwipeWorld& w) { w.Swipe({540, 1000}, {540, 800}, 1); };
    const SwipeFn left = [](SwipeWorld& w) { w.Swipe({640, 900}, {440, 900}, 1); };
    const SwipeFn right = [](SwipeWorld& w) { w.Swipe({440, 900}, {640, 900}, 1); };
    const std::vector<SwipeFn> orders[] = {
        {up, down, right, left},
        {down, right, left, up},
        {left, right, down, up},
        {right, up, left, down},
    };
    for (const std::vector<SwipeFn>& order : orders) {
        SwipeWorld world(1, {"ooo", "ooo", "ooo"}, {1, 1});
        up(world);
        ASSERT_TRUE(SwipeController::isMoving);
        std::vector<GridCell> cells;
        for (SwipeFn swipe : order) {
            swipe(world);  // two frames each: still inside the first move
            if (!SwipeController::isMoving) {
                cells.push_back(world.CleanerCell());
            }
        }
        ASSERT_TRUE(SwipeController::isMoving);
        for (GridCell cell : CellsAtEachMoveEnd(world, 200)) {
            cells.push_back(cell);
        }
        EXPECT_EQ(cells, expected);
    }
}

TEST(SwipeDispatch, UpThenLeftDuringAMovePlaysLeftThenUpOneMoveAtATime) {
    for (TickOrder order : {TickOrder::AsAdded, TickOrder::Reversed, TickOrder::Shuffled}) {
        WorldOptions options;
        options.order = order;
        SwipeWorld world(1, {"ooo", "ooo", "ooo"}, {1, 1}, options);
        world.SwipeRight();
        ASSERT_TRUE(SwipeController::isMoving);
        world.SwipeUp();
        world.SwipeUp();  // the same direction again changes nothing
        world.SwipeLeft();
        EXPECT_TRUE(world.swipe->secondSwipeUp);
        EXPECT_TRUE(world.swipe->secondSwipeLeft);

        world.FinishMove();
        EXPECT_EQ(world.CleanerCell(), (GridCell{1, 3}));
        world.Frame();  // the next tick starts the left move and leaves the up swipe waiting
        EXPECT_TRUE(SwipeController::isMoving);
        EXPECT_FALSE(world.swipe->secondSwipeLeft);
        EXPECT_TRUE(world.swipe->secondSwipeUp);

        world.FinishMove();
        EXPECT_EQ(world.CleanerCell(), (GridCell{1, 1}));
        EXPECT_TRUE(world.swipe->secondSwipeUp);
        world.Frame();
        EXPECT_FALSE(world.swipe->secondSwipeUp);
        EXPECT_TRUE(SwipeController::upMove);
        world.FinishMove();
        EXPECT_EQ(world.CleanerCell(), (GridCell{3, 1}));
        world.Frames(60);
        EXPECT_FALSE(SwipeController::isMoving);  // nothing further was pending
        EXPECT_EQ(world.CleanerCell(), (GridCell{3, 1}));
    }
}

// ---- Scene start

TEST(SwipeSceneStart, InitialisesAnalyticsLowersIsMovingAndHidesTheBarOnEpicFloors) {
    struct Case {
        int floor;
        int building;
        bool barShown;
    };
    const Case cases[] = {
        {5, 2, true}, {1001, 1000, false}, {4001, 4000, false}, {1002, 1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        WorldOptions options;
        options.building = c.building;
        options.beforeStart = [] { SwipeController::isMoving = true; };
        SwipeWorld world(c.floor, {"o"}, {1, 1}, options);
        EXPECT_FALSE(SwipeController::isMoving);
        const std::vector<std::string> calls = world.device.services.log.Lines();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "analytics initialize"), calls.end());
        for (GameObject* part :
             {world.swipe->sliderObj1, world.swipe->sliderObj2, world.swipe->sliderObj3,
              world.swipe->sliderObj4, world.swipe->sliderObj5}) {
            EXPECT_EQ(part->ActiveSelf(), c.barShown);
        }
    }
}

// ---- Position and reach

TEST(SwipeReach, FollowsTheSlideRuleAndTheFloorsBounds) {
    struct Case {
        const char* name;
        int floor;
        std::vector<std::string> rows;  // top row first
        GridCell at;
        float up, down, left, right;
        std::vector<std::string> log;  // from the down and right reaches, in that order
    };
    const std::vector<std::string> column5 = {"o", "o", "o", "o", "o"};
    // clang-format off
    const Case cases[] = {
        {"floor 5 open, bottom left", 5, FLOOR5_OPEN, {1, 1}, 3, 0, 0, 4,
         {"rowdon:1", "moveamount:3"}},
        {"floor 5, blocked above: own row, not 0", 5, {"oooo", "xooo", "oooo"}, {1, 1}, 1, 0, 0, 4,
         {"rowdon:1", "moveamount:3"}},
        {"floor 5 top row bound, even with a 4,2", 5, {"xoxx", "oooo", "oooo", "oooo"}, {3, 2},
         0, 1, 1, 4, {"rowdon:3", "moveamount:2", "rowdon:3", "moveamount:2"}},
        {"floor 5, a window past the right bound", 5, {"oooo", "oooo", "ooooo"}, {1, 1}, 3, 0, 0, 4,
         {"rowdon:1", "moveamount:3"}},
        {"floor 5, blocked in the row", 5, {"oooo", "oooo", "ooxo"}, {1, 1}, 3, 0, 0, 2,
         {"rowdon:1", "moveamount:1"}},
        {"floor 5, blocked at once leftwards", 5, {"oooo", "oooo", "ooxo"}, {1, 4}, 3, 0, 4, 0,
         {}},
        {"floor 5, an inactive window blocks", 5, {"oooo", "iooo", "oooo"}, {1, 1}, 1, 0, 0, 4,
         {"rowdon:1", "moveamount:3"}},
        {"floor 5, any named object is an open cell", 5, {"oooo", "uooo", "oooo"}, {1, 1},
         3, 0, 0, 4, {"rowdon:1", "moveamount:3"}},
        {"floor 5, on an inactive window: no cell", 5, {"oooo", "iooo", "oooo"}, {2, 1},
         0, 0, 0, 0, {"rowdon:0", "moveamount:0", "rowdon:0", "moveamount:0"}},
        {"floor 100, bound 50, top of a column of five", 100, column5, {5, 1}, 5, 1, 0, 1,
         {"rowdon:5", "moveamount:4", "rowdon:5", "moveamount:0"}},
        {"floor 100, bound 50, bottom of the column", 100, column5, {1, 1}, 5, 0, 0, 1,
         {"rowdon:1", "moveamount:0"}},
        {"epic floor, bound 50", 1001, {"ooo", "ooo", "ooo"}, {1, 1}, 3, 0, 0, 3,
         {"rowdon:1", "moveamount:2"}},
        {"from the middle", 34, {"oooooo", "ooxooo", "oooooo", "oooxoo", "oooooo"}, {3, 3},
         3, 1, 1, 6, {"rowdon:3", "moveamount:2", "rowdon:3", "moveamount:3"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld world(c.floor, c.rows, c.at);
        world.device.log.Clear();
        EXPECT_EQ(world.swipe->CheckUpMoveable(), c.up);
        EXPECT_EQ(world.swipe->CheckDownMoveable(), c.down);
        EXPECT_EQ(world.swipe->CheckLeftMoveable(), c.left);
        EXPECT_EQ(world.swipe->CheckRightMoveable(), c.right);
        EXPECT_EQ(world.device.log.Lines(), c.log);
    }
}

TEST(SwipeReach, BoundsByFloorNumber) {
    struct Case {
        int floor;
        float topRow;
        float rightColumn;
    };
    // On an 8 x 8 open grid from (1, 1) the reaches are the bounds, or 8 where the bound is 50.
    const Case cases[] = {{1, 3, 3},   {3, 3, 3},    {4, 3, 4},  {12, 3, 4}, {13, 4, 4},
                          {18, 4, 4},  {19, 4, 5},   {25, 4, 5}, {26, 5, 5}, {33, 5, 5},
                          {34, 5, 6},  {52, 5, 6},   {53, 5, 7}, {75, 5, 7}, {76, 8, 8},
                          {316, 8, 8}, {2001, 8, 8}, {0, 8, 8},  {-3, 8, 8}};
    const std::vector<std::string> grid(8, "oooooooo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        SwipeWorld world(c.floor, grid, {1, 1});
        EXPECT_EQ(world.swipe->CheckUpMoveable(), c.topRow);
        EXPECT_EQ(world.swipe->CheckRightMoveable(), c.rightColumn);
    }
}

TEST(SwipeReach, AFloorWithoutItsObjectHasNoCells) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    world.device.preferences.SetInt("currentFloor", 317);  // after the last floor
    EXPECT_EQ(world.CleanerCell(), (GridCell{0, 0}));
    EXPECT_EQ(world.swipe->CheckUpMoveable(), 0.0f);
    EXPECT_EQ(world.swipe->CheckRightMoveable(), 0.0f);
}

TEST(SwipePosition, TheBandAroundTheRestSpotIsInclusive) {
    struct Case {
        const char* name;
        glm::vec2 offset;  // from the rest spot, 1.25 below the window's centre
        GridCell expected;
    };
    const Case cases[] = {
        {"at rest: the lower limit", {0.0f, 0.0f}, {2, 2}},
        {"upper limit", {0.0f, 0.5f}, {2, 2}},
        {"just below the band", {0.0f, -0.01f}, {0, 0}},
        {"just above the band", {0.0f, 0.51f}, {0, 0}},
        {"left limit", {-0.25f, 0.2f}, {2, 2}},
        {"right limit", {0.25f, 0.2f}, {2, 2}},
        {"just right of the band", {0.26f, 0.2f}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld world(5, FLOOR5_OPEN, {2, 2});
        const glm::vec3 rest = world.cleaner->GetTransform().Position();
        world.cleaner->GetTransform().SetPosition(rest + glm::vec3(c.offset, 0.0f));
        EXPECT_EQ(world.CleanerCell(), c.expected);
    }
}

TEST(SwipePosition, ACleanerAtRestIsOnItsWindowAtAnyHeight) {
    // Float rounding of "1.25 below" and of the parent chain must not push a cleaner at rest
    // off the band's lower limit, wherever the floor hangs.
    SwipeWorld world(5, {"o"}, {1, 1});
    GameObject& window = *world.Window(1, 1);
    int missed = 0;
    for (int k = -3000; k <= 3000; ++k) {
        const float height = static_cast<float>(k) * 0.0137f;
        world.floor->GetTransform().SetPosition({0.31f, height, 0.0f});
        window.GetTransform().SetLocalPosition({1.7f, 2.9f, 10.0f});
        const glm::vec3 at = window.GetTransform().Position();
        world.cleaner->GetTransform().SetPosition({at.x, at.y - 1.25f, at.z - 1.0f});
        missed += world.CleanerCell() == GridCell{1, 1} ? 0 : 1;
    }
    EXPECT_EQ(missed, 0);
}

TEST(SwipePosition, TheFirstWindowInHierarchyOrderWhoseTagHasWindow) {
    SwipeWorld world(5, {"x", "x", "u"}, {1, 1});
    // An untagged object on the spot is not a window.
    EXPECT_EQ(world.CleanerCell(), (GridCell{0, 0}));
    // A group made before the window, holding another window on the same spot, comes first
    // in the hierarchy although it was created last.
    GameObject& group = world.scene.Create("group", world.floor);
    GameObject& direct = world.scene.Create("1,1", world.floor);
    direct.SetTag("cleanWindow");
    direct.GetTransform().SetPosition(SwipeWorld::WindowPosition({1, 1}));
    EXPECT_EQ(world.CleanerCell(), (GridCell{1, 1}));
    GameObject& nested = world.scene.Create("3,4", &group);
    nested.SetTag("brokenWindow");  // contains "Window"
    nested.GetTransform().SetPosition(SwipeWorld::WindowPosition({1, 1}));
    EXPECT_EQ(world.CleanerCell(), (GridCell{3, 4}));
    group.SetActive(false);
    EXPECT_EQ(world.CleanerCell(), (GridCell{1, 1}));
}

// ---- Moves and sweeps

// The cleaner hangs from the crane, so its world position passes through float matrices.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(2e-5f)));
}

struct Timeline {
    int end = -1;                        // frame after the start at which isMoving fell
    int arrive = -1;                     // first frame with the cleaner exactly at its target
    int checkWin = -1;                   // first frame with checkWin raised
    std::map<std::string, int> cleaned;  // window name: frame at which it turned clean
};

// Starts a move with `swipe` and follows it frame by frame until it and its sweep are done.
Timeline Follow(SwipeWorld& world, void (*swipe)(SwipeWorld&), glm::vec3 target) {
    Timeline timeline;
    std::vector<GameObject*> windows;
    for (GameObject* o : Scene::ActiveDescendants(*world.floor)) {
        if (o->Tag() == "dirtyWindow") {
            windows.push_back(o);
        }
    }
    auto look = [&](int frame) {
        for (GameObject* w : windows) {
            if (w->Tag() == "cleanWindow" && !timeline.cleaned.contains(w->Name())) {
                timeline.cleaned[w->Name()] = frame;
            }
        }
        if (timeline.arrive < 0 && Near(world.cleaner->GetTransform().Position(), target)) {
            timeline.arrive = frame;
        }
        if (timeline.checkWin < 0 && SwipeController::checkWin) {
            timeline.checkWin = frame;
        }
    };
    // The swipe's last frame is the move's first: frame 0.
    swipe(world);
    look(0);
    for (int frame = 1; frame < 400; ++frame) {
        world.Frame();
        look(frame);
        if (timeline.end < 0 && !SwipeController::isMoving) {
            timeline.end = frame;
        }
    }
    return timeline;
}

glm::vec3 RestSpot(GridCell cell) {
    const glm::vec3 w = SwipeWorld::WindowPosition(cell);
    return {w.x, w.y - 1.25f, w.z - 1.0f};
}

TEST(SwipeMove, TakesItsSlideTimeThenTheArrivalStepAndSweepsBesideIt) {
    struct Case {
        const char* name;
        double step;
        int floor;
        int building;
        std::vector<std::string> rows;
        GridCell start;
        void (*swipe)(SwipeWorld&);
        GridCell target;
        int arrive;  // -1: the cleaner does not move; -2: not checked
        int end;
        std::map<std::string, int> cleaned;
    };
    const std::vector<std::string> epic = {"oooo", "oooo", "oooo"};
    const std::vector<std::string> floor5 = FLOOR5_OPEN;
    const double fine = 1.0 / 1024;  // fine enough to tell each epic factor from the others
    // clang-format off
    const Case cases[] = {
        // d = 0.1 s: 7 frames of 1/64 s (0.109), then 0.1 s more: 7 frames.
        {"floor 5 up, 1/64 s",  STEP_64, 5, 2, floor5, {1, 1}, Up, {3, 1}, 7, 14,
         {{"1,1", 0}, {"2,1", 4}, {"3,1", 8}}},
        {"floor 5 up, 60 fps", STEP_60, 5, 2, floor5, {1, 1}, Up, {3, 1}, 6, 12,
         {{"1,1", 0}, {"2,1", 3}, {"3,1", 6}}},
        {"floor 5 right, 60 fps", STEP_60, 5, 2, floor5, {2, 1}, Right, {2, 4}, 13, 19,
         {{"2,1", 0}, {"2,2", 3}, {"2,3", 6}, {"2,4", 9}}},
        {"floor 5 left, 1/64 s", STEP_64, 5, 2, floor5, {2, 3}, Left, {2, 1}, 9, 16,
         {{"2,3", 0}, {"2,2", 4}, {"2,1", 8}}},
        {"floor 5 down, 1/64 s", STEP_64, 5, 2, floor5, {3, 4}, Down, {1, 4}, 7, 14,
         {{"3,4", 0}, {"2,4", 4}, {"1,4", 8}}},
        // Epic building 1000: d = 0.13 s up two rows; 0.21 x 1.24 = 0.2604 s right three.
        {"epic up, 1/64 s", STEP_64, 1001, 1000, epic, {1, 1}, Up, {3, 1}, 9, 16,
         {{"1,1", 0}, {"2,1", 4}, {"3,1", 8}}},
        {"epic up, 60 fps", STEP_60, 1001, 1000, epic, {1, 1}, Up, {3, 1}, 8, 14,
         {{"1,1", 0}, {"2,1", 3}, {"3,1", 6}}},
        {"epic right, 1/64 s", STEP_64, 1001, 1000, epic, {1, 1}, Right, {1, 4}, 17, 24,
         {{"1,1", 0}, {"1,2", 4}, {"1,3", 8}, {"1,4", 12}}},
        {"epic right, 60 fps", STEP_60, 1001, 1000, epic, {1, 1}, Right, {1, 4}, 16, 22,
         {{"1,1", 0}, {"1,2", 3}, {"1,3", 6}, {"1,4", 9}}},
        // At 1/1024 s: slides of 133.1, 124.9 and 266.6 frames, then 102.4 for the arrival.
        {"epic up, factor 1.3", fine, 1001, 1000, epic, {1, 1}, Up, {3, 1}, -2, 134 + 103,
         {{"1,1", 0}, {"2,1", 52}, {"3,1", 104}}},
        {"epic down, factor 1.22", fine, 1001, 1000, epic, {3, 2}, Down, {1, 2}, -2, 125 + 103,
         {{"3,2", 0}, {"2,2", 52}, {"1,2", 104}}},
        {"epic left, factor 1.24", fine, 1001, 1000, epic, {1, 4}, Left, {1, 1}, -2, 267 + 103,
         {{"1,4", 0}, {"1,3", 52}, {"1,2", 104}, {"1,1", 156}}},
        {"regular up, no factor", fine, 5, 2, floor5, {1, 1}, Up, {3, 1}, -2, 103 + 103,
         {{"1,1", 0}, {"2,1", 52}, {"3,1", 104}}},
        // At the edge: no slide; the wait is one cell's time down and left, a frame up and right.
        {"down from row 1", STEP_64, 5, 2, floor5, {1, 2}, Down, {1, 2}, -1, 4 + 7,
         {{"1,2", 0}}},
        {"left from column 1", STEP_60, 5, 2, floor5, {2, 1}, Left, {2, 1}, -1, 5 + 6,
         {{"2,1", 0}}},
        {"up at the top bound", STEP_64, 5, 2, floor5, {3, 2}, Up, {3, 2}, -1, 1 + 7, {}},
        {"right at the right bound", STEP_60, 5, 2, floor5, {2, 4}, Right, {2, 4}, -1, 1 + 6, {}},
        {"epic down from row 1", STEP_64, 1001, 1000, epic, {1, 2}, Down, {1, 2}, -1, 4 + 7,
         {{"1,2", 0}}},
        // Blocked at once: d = 0, the sweep cleans the cleaner's own window.
        {"up, blocked at once", STEP_64, 5, 2, {"oooo", "xooo", "oooo"}, {1, 1}, Up, {1, 1}, -1,
         1 + 7, {{"1,1", 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions options;
        options.step = c.step;
        options.building = c.building;
        SwipeWorld world(c.floor, c.rows, c.start, options);
        world.Frames(3);
        const Timeline t = Follow(world, c.swipe, RestSpot(c.target));
        if (c.arrive >= 0) {
            EXPECT_EQ(t.arrive, c.arrive);
        } else if (c.arrive == -1) {
            EXPECT_EQ(t.arrive, 0);  // never left its spot
        }
        EXPECT_EQ(t.end, c.end);
        EXPECT_EQ(t.checkWin, c.end);
        EXPECT_EQ(t.cleaned, c.cleaned);
        EXPECT_TRUE(Near(world.cleaner->GetTransform().Position(), RestSpot(c.target)));
        EXPECT_EQ(world.cleaner->GetTransform().LocalScale(), glm::vec3(120.0f));
        EXPECT_EQ(world.cleaner->GetTransform().LocalEulerAngles(), glm::vec3(0, 180, 0));
    }
}

TEST(SwipeMove, SoundsPosesAndDirectionFlags) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        GridCell start;
        void (*swipe)(SwipeWorld&);
        int makara;       // slide sounds played
        bool* flag;       // the direction flag the move raises
        bool flagAtOnce;  // raised in the move's first step (else at its end)
        float tilt;       // z angle 0.1 s into the move
    };
    // clang-format off
    const Case cases[] = {
        {"slide up", FLOOR5_OPEN, {1, 1}, Up, 1, &SwipeController::upMove, true, 0.0f},
        {"down at the edge", FLOOR5_OPEN, {1, 1}, Down, 0, &SwipeController::downMove, true, 0.0f},
        {"slide left tilts", FLOOR5_OPEN, {1, 4}, Left, 1, &SwipeController::leftMove, false, 3.0f},
        {"slide right tilts the other way", FLOOR5_OPEN, {1, 1}, Right, 1,
         &SwipeController::rightMove, false, -3.0f},
        {"right at the edge", FLOOR5_OPEN, {1, 4}, Right, 0, &SwipeController::rightMove, false,
         0.0f},
        {"blocked at once still sounds", {"oooo", "xooo", "oooo"}, {1, 1}, Up, 1,
         &SwipeController::upMove, true, 0.0f},
    };
    // clang-format on
    bool* const flags[] = {&SwipeController::upMove, &SwipeController::downMove,
                           &SwipeController::leftMove, &SwipeController::rightMove};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeWorld world(5, c.rows, c.start);
        for (bool* f : flags) {
            *f = false;
        }
        c.swipe(world);  // the move's first step ran in this frame
        EXPECT_EQ(*c.flag, c.flagAtOnce);
        world.Frames(7);  // 0.109 s: the tilt has arrived, a slide of three columns has not
        if (c.tilt != 0.0f) {
            EXPECT_EQ(world.cleaner->GetTransform().LocalEulerAngles(),
                      glm::vec3(0.0f, 180.0f, c.tilt));
        }
        world.FinishMove();
        for (bool* f : flags) {
            EXPECT_EQ(*f, f == c.flag);
        }
        EXPECT_EQ(world.cleaner->GetTransform().LocalEulerAngles(), glm::vec3(0, 180, 0));
        EXPECT_EQ(world.device.audio.Played().size(), static_cast<std::size_t>(c.makara));
        for (const PlayedClip& played : world.device.audio.Played()) {
            EXPECT_EQ(played.source + ":" + played.clip, "source1:makara");
        }
    }
}

// Stopped on its way (its controller's sequences stopped), a move does not hold every later
// swipe back: the next swipe moves the cleaner again.
TEST(SwipeMove, AMoveStoppedOnItsWayLetsTheNextSwipeMove) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    world.SwipeUp();
    world.Frames(2);
    ASSERT_TRUE(SwipeController::isMoving);
    world.swipe->StopAllSequences();
    EXPECT_FALSE(SwipeController::isMoving);
    EXPECT_FALSE(SwipeController::checkWin);  // a stopped move finishes nothing
    world.SwipeRight();
    EXPECT_TRUE(SwipeController::isMoving);
}

TEST(SwipeMove, EachSlideSoundsOnceWhileSoundIsOn) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    world.device.preferences.SetInt("sound", 0);
    world.SwipeUp();
    world.FinishMove();
    EXPECT_TRUE(world.device.audio.Played().empty());
    world.device.preferences.SetInt("sound", 1);
    world.SwipeRight();
    world.FinishMove();
    EXPECT_EQ(world.device.audio.Played().size(), 1u);
}

TEST(SwipeSweep, EveryTreatedWindowGetsABurstTheCleanLookAndTheCleanTag) {
    SwipeWorld world(5, {"oooo", "cooo", "oooo"}, {1, 1});
    world.SwipeUp();
    const double started = world.Now();
    world.FinishMove();
    // Three windows, the clean one too.
    const std::vector<GameObject*> bursts = world.scene.FindAllWithTag("burst");
    ASSERT_EQ(bursts.size(), 4u);  // the template and three copies
    for (int row = 1; row <= 3; ++row) {
        const glm::vec3 window = SwipeWorld::WindowPosition({row, 1});
        GameObject& burst = *bursts[static_cast<std::size_t>(row)];
        EXPECT_EQ(burst.GetTransform().Position(), window - glm::vec3(0, 0, 0.5f));
        EXPECT_TRUE(burst.GetComponent<ParticleSystem>()->IsPlaying());
        GameObject& w = *world.Window(row, 1);
        EXPECT_EQ(w.Tag(), "cleanWindow");
        EXPECT_EQ(w.GetComponent<MeshRenderer>()->SharedMaterial(), world.cleanLook);
    }
    EXPECT_FALSE(world.burstTemplate->GetComponent<ParticleSystem>()->IsPlaying());
    // Each copy lives two seconds: the first leaves in the frame at 2 s after the start, the
    // others 0.05 s apart (4 frames of 1/64 s).
    while (world.Now() + world.step < started + 2.0 - world.step / 2) {  // up to 2 s
        world.Frame();
    }
    EXPECT_EQ(world.Bursts(), 4u);
    world.Frame();
    EXPECT_EQ(world.Bursts(), 3u);
    world.Frames(4);
    EXPECT_EQ(world.Bursts(), 2u);
    world.Frames(4);
    EXPECT_EQ(world.Bursts(), 1u);
}

TEST(SwipeSweep, OnlyTagsWithWindowAreTreatedAndOnlyDirtyOnesAdvanceTheBar) {
    // Column 1 from the bottom: a dirty window, scenery named "2,1", a window tagged just
    // "Window", a dirty window. The slide passes the scenery (it is an open cell).
    SwipeWorld world(13, {"oooo", "wooo", "uooo", "oooo"}, {1, 1});
    const float fill = world.floorController->sliderFill->fillAmount;
    const float perWindow = world.floorController->fillAmount;
    ASSERT_GT(perWindow, 0.0f);  // the building's bar is set up
    world.SwipeUp();
    world.FinishMove();
    world.Frames(10);
    EXPECT_EQ(world.CleanerCell(), (GridCell{4, 1}));
    EXPECT_EQ(world.Window(2, 1)->Tag(), "Untagged");
    EXPECT_EQ(world.Window(3, 1)->Tag(), "cleanWindow");
    EXPECT_EQ(world.Window(3, 1)->GetComponent<MeshRenderer>()->SharedMaterial(), world.cleanLook);
    EXPECT_EQ(world.Bursts(), 1u + 3u);
    EXPECT_FLOAT_EQ(world.floorController->sliderFill->fillAmount, fill + 2 * perWindow);
}

TEST(SwipeSweep, AWindowPassedTwiceAdvancesTheBarOnce) {
    SwipeWorld world(5, FLOOR5_OPEN, {1, 1});
    const Image& bar = *world.floorController->sliderFill;
    const float perWindow = world.floorController->fillAmount;
    ASSERT_GT(perWindow, 0.0f);  // the building's bar is set up
    const float start = bar.fillAmount;
    std::map<std::string, int> turnedClean;  // dirty-to-clean changes seen per window
    std::map<std::string, std::string> lastTag;
    auto watch = [&] {
        for (GameObject* w : Scene::ActiveDescendants(*world.floor)) {
            if (lastTag[w->Name()] == "dirtyWindow" && w->Tag() == "cleanWindow") {
                ++turnedClean[w->Name()];
            }
            lastTag[w->Name()] = w->Tag();
        }
    };
    watch();
    world.SwipeUp();
    while (SwipeController::isMoving) {
        watch();
        world.Frame();
    }
    watch();
    const float afterUp = bar.fillAmount;
    world.SwipeDown();  // back over the same three windows, all clean now
    while (SwipeController::isMoving) {
        watch();
        world.Frame();
    }
    world.Frames(10);
    watch();
    EXPECT_EQ(world.CleanerCell(), (GridCell{1, 1}));
    EXPECT_EQ(turnedClean, (std::map<std::string, int>{{"1,1", 1}, {"2,1", 1}, {"3,1", 1}}));
    EXPECT_FLOAT_EQ(afterUp, start + 3 * perWindow);
    EXPECT_EQ(bar.fillAmount, afterUp);
    EXPECT_EQ(world.Bursts(), 1u + 6u);  // the second pass still treats each window
}

}  // namespace
}  // namespace telvanor
