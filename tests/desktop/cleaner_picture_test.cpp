// The cleaner, the crane and its rope as the headless pictures show them: on every kind of
// floor the figure's overalls cover the lower part of the window he hangs on and not the one
// below; the crane stands on the roof and its rope runs from the jib down to his hand; beside
// the 9:16 view of a wide window the scene goes on instead of black bars. And his moves,
// moment by moment: a window his sweep turns clean is wiped clean along its width, not
// switched at once; a move the rules refuse nudges him towards the wall and back within its
// reaction; his shadow falls on the facade beside and below him. The places come from the
// `.cleaner` and `.windows` files the game writes beside each picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/shot_files.h"

namespace {

using telvanor::test::Count;
using telvanor::test::IsOveralls;
using telvanor::test::Picture;
using telvanor::test::ReadText;
using telvanor::test::ShotTest;

// The rope's dark brown, lit or in shade (the dirt's browns are lighter, the soot grey).
bool IsRope(std::array<int, 3> c) {
    return c[0] >= 30 && c[0] <= 80 && c[0] > c[1] && c[1] > c[2] && c[0] - c[2] >= 10 &&
           c[0] - c[2] <= 30;
}

// The crane's yellow.
bool IsCrane(std::array<int, 3> c) {
    return c[0] > 170 && c[1] > 110 && c[1] < 200 && c[2] < 80 && c[0] > c[1] + 25;
}

bool IsBlack(std::array<int, 3> c) {
    return c[0] < 12 && c[1] < 12 && c[2] < 12;
}

struct CleanerPlaces {
    bool found = false;
    int windowX = 0, windowY = 0, halfX = 0, halfY = 0;
    int handX = 0, handY = 0;
    int topX = 0, topY = 0;
    bool crane = false;
};

CleanerPlaces ReadPlaces(const std::filesystem::path& file) {
    std::istringstream in(ReadText(file));
    CleanerPlaces places;
    std::string name;
    while (in >> name) {
        if (name == "window") {
            in >> places.windowX >> places.windowY >> places.halfX >> places.halfY;
            places.found = true;
        } else if (name == "hand") {
            in >> places.handX >> places.handY;
        } else if (name == "ropeTop") {
            in >> places.topX >> places.topY;
        } else if (name == "crane") {
            int shown = 0;
            in >> shown;
            places.crane = shown != 0;
        }
    }
    return places;
}

using CleanerPictureTest = ShotTest;

// The start of a regular floor, a floor whose start window stands over an obstacle, the last
// floor, and two epic floors with smaller windows.
TEST_F(CleanerPictureTest, TheFigureCoversTheLowerPartOfHisOwnWindow) {
    for (const char* floor : {"1", "200", "316", "1001", "3001"}) {
        SCOPED_TRACE(std::string("floor ") + floor);
        const Picture shot =
            Shoot({"--size", "540x960", "--floor", floor, "--play", "--seconds", "6"});
        const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
        ASSERT_TRUE(at.found);
        ASSERT_GE(at.halfY, 4);
        const int lower = Count(shot, at.windowX - at.halfX, at.windowY, at.windowX + at.halfX,
                                at.windowY + at.halfY, IsOveralls);
        const int upper = Count(shot, at.windowX - at.halfX, at.windowY - at.halfY,
                                at.windowX + at.halfX, at.windowY - 1, IsOveralls);
        // The window below: one spacing (the glass is 0.8 of it) further down.
        const int spacing = static_cast<int>(std::lround(at.halfY * 2 / 0.8));
        const int below = Count(shot, at.windowX - at.halfX, at.windowY + spacing - at.halfY,
                                at.windowX + at.halfX, at.windowY + spacing + at.halfY, IsOveralls);
        const int lowerArea = (2 * at.halfX + 1) * (at.halfY + 1);
        EXPECT_GT(lower, lowerArea / 5) << "the overalls do not cover the window's lower part";
        EXPECT_GT(lower, upper);
        EXPECT_LE(below * 20, lower) << "the figure hangs over the window below";
    }
}

// How many rows between the rope's top (or, when the top is above it, the bottom of the
// Back button and the floor's number, which may cover the rope at the top of the picture)
// and the hand show the rope on the line between them.
struct RopeRows {
    int shown = 0;
    int rows = 0;
};
RopeRows RopeAlong(const Picture& shot, const CleanerPlaces& at) {
    RopeRows rope;
    const int belowButtons = at.topY < 0 ? shot.height * 13 / 100 : 0;
    for (int y = std::max(at.topY, belowButtons) + 3; y < at.handY - 3; ++y) {
        const float t = static_cast<float>(y - at.topY) / static_cast<float>(at.handY - at.topY);
        const int x = at.topX + static_cast<int>(std::lround((at.handX - at.topX) * t));
        rope.shown += Count(shot, x - 3, y, x + 3, y, IsRope) > 0 ? 1 : 0;
        ++rope.rows;
    }
    return rope;
}

// The rope runs from the crane's jib to his hand on every floor, however far below the roof
// he hangs and at every screen shape: on the first building's top floor the jib runs across
// the view above the rope's top; on low floors of tall towers the rope leaves the top of the
// picture; the epic floors have no crane, and the rope goes up out of view.
TEST_F(CleanerPictureTest, TheRopeRunsFromTheCranesJibToTheHandOnEveryFloor) {
    struct Case {
        const char* floor;
        const char* size;
        bool jibInView;
    };
    for (const Case& c : {Case{.floor = "3", .size = "540x960", .jibInView = true},
                          Case{.floor = "25", .size = "540x960", .jibInView = false},
                          Case{.floor = "150", .size = "270x480", .jibInView = false},
                          Case{.floor = "310", .size = "540x960", .jibInView = false},
                          Case{.floor = "150", .size = "960x540", .jibInView = false},
                          Case{.floor = "1001", .size = "540x960", .jibInView = false}}) {
        SCOPED_TRACE(std::string("floor ") + c.floor + " at " + c.size);
        const Picture shot =
            Shoot({"--size", c.size, "--floor", c.floor, "--play", "--seconds", "6"});
        const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
        ASSERT_TRUE(at.found);
        ASSERT_GT(at.handY, std::max(at.topY, 0) + 60) << "the hand is not below the rope's top";
        ASSERT_LT(at.handY, shot.height);
        if (c.jibInView) {
            ASSERT_TRUE(at.crane);
            ASSERT_GT(at.topY, 0) << "the jib is out of view";
            int widest = 0;
            for (int y = at.topY - 45; y < at.topY; ++y) {
                widest = std::max(widest, Count(shot, 0, y, shot.width - 1, y, IsCrane));
            }
            EXPECT_GT(widest, shot.width / 2) << "no jib across the view above the rope";
        }
        const RopeRows rope = RopeAlong(shot, at);
        EXPECT_GT(rope.shown * 10, rope.rows * 9)
            << rope.shown << " of " << rope.rows << " rows show the rope";
    }
}

// Browsing from building 4 back to building 1 moves the scene's crane there; Play then takes
// the camera to floor 14 of building 4, and the crane stands on that building's roof: its jib
// above every window of the floor, the rope running down from it to his hand.
TEST_F(CleanerPictureTest, PlayAfterBrowsingHangsHimFromTheCraneOnHisOwnRoof) {
    const Picture shot =
        Shoot({"--size", "540x960", "--floor", "14", "--script",
               std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/browse_then_play.sim"});
    const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
    ASSERT_TRUE(at.found);
    ASSERT_TRUE(at.crane);
    ASSERT_GT(at.topY, 0) << "the jib is out of view";
    ASSERT_LT(at.topY, at.handY) << "the jib is below his hand";
    std::istringstream probes(ReadText(dir / "shot.png.windows"));
    int x = 0;
    int y = 0;
    std::string look;
    while (probes >> x >> y >> look) {
        EXPECT_GT(y, at.topY) << "the jib crosses the window at " << x << "," << y;
    }
    const RopeRows rope = RopeAlong(shot, at);
    EXPECT_GT(rope.shown * 10, rope.rows * 9)
        << rope.shown << " of " << rope.rows << " rows show the rope";
}

// A win dialog hides the cleaner, whose legs would otherwise show below its panel on a floor
// as wide as floor 22.
TEST_F(CleanerPictureTest, AWinDialogLeavesNoPartOfHimShowing) {
    const Picture shot =
        Shoot({"--floor", "22", "--script",
               std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/win_dialog.sim"});
    EXPECT_EQ(Count(shot, 0, 0, shot.width - 1, shot.height - 1, IsOveralls), 0);
}

// A refused swipe (left, into the wall, from the bottom-left corner) cleans nothing, so no
// sparkle shows on his own window, already clean: in the refusal the picture around his
// window is the one without the swipe.
TEST_F(CleanerPictureTest, ARefusedSwipeSparklesNothing) {
    const std::string scripts = std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/";
    const Picture still =
        Shoot({"--size", "540x960", "--floor", "1", "--script", scripts + "no_swipe.sim"});
    const Picture refused =
        Shoot({"--size", "540x960", "--floor", "1", "--script", scripts + "refused_swipe.sim"});
    const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
    ASSERT_TRUE(at.found);
    ASSERT_EQ(still.width, refused.width);
    ASSERT_EQ(still.height, refused.height);
    int differ = 0;
    for (int y = std::max(at.windowY - 3 * at.halfY, 0);
         y < std::min(at.windowY + 3 * at.halfY, refused.height); ++y) {
        for (int x = std::max(at.windowX - 3 * at.halfX, 0);
             x < std::min(at.windowX + 3 * at.halfX, refused.width); ++x) {
            const std::array<int, 3> a = refused.At(x, y);
            const std::array<int, 3> b = still.At(x, y);
            differ +=
                std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 40
                    ? 1
                    : 0;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels around his window changed by the refused swipe";
}

// The home screen: the crane on the roof of the building, its rope hanging a short way from
// the jib while the cleaner waits out of view, and no rope across the rest of the picture.
TEST_F(CleanerPictureTest, TheHomeScreenShowsTheCraneOnTheRoof) {
    const Picture shot = Shoot({"--size", "540x960", "--seconds", "4"});
    const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
    ASSERT_TRUE(at.crane);
    ASSERT_GT(at.topY, 100);
    ASSERT_LT(at.topY, 600);
    const int crane = Count(shot, 0, at.topY - 60, shot.width - 1, at.topY, IsCrane);
    EXPECT_GT(crane, 4 * shot.width) << "no crane above the rope's top";
    EXPECT_GT(Count(shot, at.topX - 3, at.topY + 2, at.topX + 3, at.topY + 20, IsRope), 10);
    // Between the rope's hook and the bottom of the view the rope does not go on.
    int ropeRows = 0;
    for (int y = at.topY + 120; y < shot.height; ++y) {
        ropeRows += Count(shot, 0, y, shot.width - 1, y, IsRope) > 2 ? 1 : 0;
    }
    EXPECT_LT(ropeRows, 40);
}

// A 16:9 window: the 9:16 view in the middle, and beside it sky and buildings, never black.
TEST_F(CleanerPictureTest, AWideWindowShowsTheSceneBesideTheView) {
    for (const char* floor : {"0", "1"}) {
        SCOPED_TRACE(std::string("floor ") + floor);
        std::vector<std::string> args = {"--size", "960x540", "--seconds", "6"};
        if (std::string(floor) != "0") {
            args.insert(args.end(), {"--floor", floor, "--play"});
        }
        const Picture shot = Shoot(args);
        ASSERT_EQ(shot.width, 960);
        // The view is 304 pixels wide in the middle; both sides are checked.
        const int black = Count(shot, 0, 0, 320, shot.height - 1, IsBlack) +
                          Count(shot, 640, 0, shot.width - 1, shot.height - 1, IsBlack);
        EXPECT_EQ(black, 0);
        const int sky = Count(shot, 0, 0, 320, 40,
                              [](std::array<int, 3> c) { return c[2] > 200 && c[2] > c[0] + 60; });
        EXPECT_GT(sky, 100);
    }
}

// A window's centre and half size in pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int halfX = 0;
    int halfY = 0;
};

Rect WindowOf(const CleanerPlaces& places) {
    return {places.windowX, places.windowY, places.halfX, places.halfY};
}

// Clean glass: a bright sky blue (dull dirty glass is greyer and darker, the dirt's whites
// are as red as they are blue).
bool IsCleanGlass(std::array<int, 3> c) {
    return c[2] > 175 && c[2] > c[0] + 40;
}

// The look of the window whose centre the `.windows` file places nearest to `window`'s.
std::string LookNear(const std::filesystem::path& file, const Rect& window) {
    std::istringstream in(ReadText(file));
    std::string nearest;
    double best = 1e9;
    double x = 0.0;
    double y = 0.0;
    std::string look;
    while (in >> x >> y >> look) {
        const double d = std::hypot(x - window.x, y - window.y);
        if (d < best) {
            best = d;
            nearest = look;
        }
    }
    return nearest;
}

// The mean place of the overalls' pixels around his window.
std::array<double, 2> OverallsCentre(const Picture& shot, const Rect& at) {
    double sx = 0.0;
    double sy = 0.0;
    int n = 0;
    for (int y = std::max(at.y - 3 * at.halfY, 0); y < std::min(at.y + 3 * at.halfY, shot.height);
         ++y) {
        for (int x = std::max(at.x - 3 * at.halfX, 0);
             x < std::min(at.x + 3 * at.halfX, shot.width); ++x) {
            if (IsOveralls(shot.At(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    return n == 0 ? std::array<double, 2>{0.0, 0.0} : std::array<double, 2>{sx / n, sy / n};
}

class MotionPictureTest : public ShotTest {
  protected:
    // A picture of floor 1 at 540 x 960, `frames` frames after a swipe from his start window
    // in the bottom-left corner (the swipe itself takes seven).
    Picture AfterSwipe(const std::string& swipe, int frames) {
        const std::filesystem::path script = dir / "moves.sim";
        std::ofstream(script) << "wait 2\npress play\nwait 4\n"
                              << (swipe.empty() ? "frames 7" : "swipe " + swipe) << "\nframes "
                              << frames << '\n';
        return Shoot({"--size", "540x960", "--floor", "1", "--script", script.string()});
    }
};

// A swipe right sweeps the bottom row: the next window turns clean at once in the rules (its
// look says so), and is drawn being wiped from its left edge to its right, then clean.
TEST_F(MotionPictureTest, ASweptWindowIsWipedCleanInTheDirectionOfTravel) {
    const Picture still = AfterSwipe("", 0);
    const Rect start = WindowOf(ReadPlaces(dir / "shot.png.cleaner"));
    ASSERT_GT(start.halfX, 10);
    const int spacing = static_cast<int>(std::lround(start.halfX * 2 / 0.8));
    const Rect next{start.x + spacing, start.y, start.halfX, start.halfY};
    // Thirds of its glass, left and right, clear of the frame.
    const int third = next.halfX * 2 / 3;
    auto left = [&](const Picture& shot) {
        return Count(shot, next.x - next.halfX + 4, next.y - next.halfY + 4,
                     next.x - next.halfX + third, next.y + next.halfY - 4, IsCleanGlass);
    };
    auto right = [&](const Picture& shot) {
        return Count(shot, next.x + next.halfX - third, next.y - next.halfY + 4,
                     next.x + next.halfX - 4, next.y + next.halfY - 4, IsCleanGlass);
    };
    const int area = (third - 3) * (2 * next.halfY - 7);
    ASSERT_LT(left(still) + right(still), area / 10) << "the next window is not dirty at first";

    const Picture wiping = AfterSwipe("right", 7);
    EXPECT_EQ(LookNear(dir / "shot.png.windows", next), "windowClean")
        << "the rules have not turned it clean yet";
    EXPECT_GT(left(wiping), area * 7 / 10) << "the wipe has not cleared the left of the glass";
    EXPECT_LT(right(wiping), area / 10) << "the right of the glass is clean before the wipe";

    const Picture done = AfterSwipe("right", 60);  // the sparkles gone too
    EXPECT_GT(left(done), area * 7 / 10);
    EXPECT_GT(right(done), area * 7 / 10) << "the wipe did not end clean";
}

// A swipe into the wall (left or down from the bottom-left corner) moves him nowhere, as the
// rules say; within the body's reaction to it he is drawn nudged towards that wall, then back
// where he hangs.
TEST_F(MotionPictureTest, ARefusedMoveNudgesHimTowardsTheWallAndBack) {
    struct Case {
        const char* swipe;
        int peak;  // frames after the swipe, at the height of the reaction
        int dx;    // the way he is nudged: -1 left, +1 down the picture
        int dy;
    };
    const Case cases[] = {{.swipe = "left", .peak = 17, .dx = -1, .dy = 0},
                          {.swipe = "down", .peak = 7, .dx = 0, .dy = 1}};
    const Picture still = AfterSwipe("", 0);
    const Rect at = WindowOf(ReadPlaces(dir / "shot.png.cleaner"));
    ASSERT_GT(at.halfX, 10);
    const std::array<double, 2> rest = OverallsCentre(still, at);
    ASSERT_GT(rest[0], 0.0) << "no overalls around his window";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipe);
        const std::array<double, 2> peak = OverallsCentre(AfterSwipe(c.swipe, c.peak), at);
        const double towards = (peak[0] - rest[0]) * c.dx + (peak[1] - rest[1]) * c.dy;
        EXPECT_GT(towards, at.halfX * 0.08) << "not nudged towards the wall";
        const std::array<double, 2> after = OverallsCentre(AfterSwipe(c.swipe, 30), at);
        EXPECT_NEAR(after[0], rest[0], 0.5) << "not back where he hangs";
        EXPECT_NEAR(after[1], rest[1], 0.5) << "not back where he hangs";
    }
}

// His shadow: the wall under the sill just below and to the right of his boots is darker than
// the same wall a window further on.
TEST_F(MotionPictureTest, HisShadowFallsOnTheFacadeBelowAndBesideHim) {
    const Picture shot = AfterSwipe("", 0);
    const Rect at = WindowOf(ReadPlaces(dir / "shot.png.cleaner"));
    ASSERT_GT(at.halfX, 10);
    const int spacing = static_cast<int>(std::lround(at.halfX * 2 / 0.8));
    auto brightness = [&](int x0) {
        long sum = 0;
        int n = 0;
        for (int y = at.y + at.halfY * 13 / 10; y <= at.y + at.halfY * 15 / 10; ++y) {
            for (int x = x0; x <= x0 + at.halfX / 3; ++x) {
                const std::array<int, 3> c = shot.At(x, y);
                sum += c[0] + c[1] + c[2];
                ++n;
            }
        }
        return static_cast<double>(sum) / (3.0 * n);
    };
    const double shade = brightness(at.x + at.halfX / 3);
    const double wall = brightness(at.x + at.halfX / 3 + spacing);
    EXPECT_LT(shade, wall - 12.0) << "no shadow below his boots";
}

}  // namespace
