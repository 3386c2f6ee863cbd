// The cleaner, the crane and its rope as the headless pictures show them: on every kind of
// floor the figure's overalls cover the lower part of the window he hangs on and not the one
// below; the crane stands on the roof and its rope runs from the jib down to his hand; beside
// the 9:16 view of a wide window the scene goes on instead of black bars. The places come
// from the `.cleaner` file the game writes beside each picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/shot_files.h"

namespace {

using telvanor::test::Picture;
using telvanor::test::ReadText;
using telvanor::test::ShotTest;

// The figure's blue overalls, lit (and nothing of the sky or of clean glass).
bool IsOveralls(std::array<int, 3> c) {
    return c[0] < 80 && c[1] < 130 && c[2] > 130 && c[2] > c[1] + 50;
}

// The rope's dark brown on its two faces that turn to the camera (the dirt looks' browns are
// lighter or greyer).
bool IsRope(std::array<int, 3> c) {
    for (const std::array<int, 3>& face : {std::array<int, 3>{38, 31, 23}, {53, 43, 32}}) {
        if (std::abs(c[0] - face[0]) <= 7 && std::abs(c[1] - face[1]) <= 7 &&
            std::abs(c[2] - face[2]) <= 7) {
            return true;
        }
    }
    return false;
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

// How many pixels of the rectangle (clipped to the picture) pass `test`.
template <typename Test>
int Count(const Picture& picture, int left, int top, int right, int bottom, Test test) {
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.height - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, picture.width - 1); ++x) {
            count += test(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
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

// The top floor of the first building shows the roof: the crane's jib runs across the view
// above the rope's top, and the rope is drawn all the way down to the cleaner's hand.
TEST_F(CleanerPictureTest, TheRopeRunsFromTheCranesJibToTheHand) {
    const Picture shot = Shoot({"--size", "540x960", "--floor", "3", "--play", "--seconds", "6"});
    const CleanerPlaces at = ReadPlaces(dir / "shot.png.cleaner");
    ASSERT_TRUE(at.found);
    ASSERT_TRUE(at.crane);
    ASSERT_GT(at.topY, 0) << "the jib is out of view";
    ASSERT_GT(at.handY, at.topY + 100);
    int widest = 0;
    for (int y = at.topY - 45; y < at.topY; ++y) {
        widest = std::max(widest, Count(shot, 0, y, shot.width - 1, y, IsCrane));
    }
    EXPECT_GT(widest, shot.width / 2) << "no jib across the view above the rope";
    int ropeRows = 0;
    const int rows = at.handY - at.topY - 6;
    for (int y = at.topY + 3; y < at.handY - 3; ++y) {
        const float t = static_cast<float>(y - at.topY) / static_cast<float>(at.handY - at.topY);
        const int x = at.topX + static_cast<int>(std::lround((at.handX - at.topX) * t));
        ropeRows += Count(shot, x - 3, y, x + 3, y, IsRope) > 0 ? 1 : 0;
    }
    EXPECT_GT(ropeRows * 10, rows * 9) << ropeRows << " of " << rows << " rows show the rope";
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

}  // namespace
