// The desktop renderer headless: pictures of the home screen, of a floor being played and of a
// win dialog, taken by `telvanor play --screenshot` on the offscreen GL driver and checked by
// sampling pixels where the sky, the building, the buttons, the windows and the dialog must be.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/shot_files.h"

namespace {

using telvanor::test::Picture;
using telvanor::test::ReadText;
using telvanor::test::ShotTest;

bool IsSky(std::array<int, 3> c) {
    return c[2] > 200 && c[2] > c[0] + 60;
}

// The light panel of the win dialog (and nothing of the facade, which is a darker grey).
bool IsPanel(std::array<int, 3> c) {
    return c[0] > 215 && c[1] > 215 && c[2] > 200 && !IsSky(c);
}

bool IsDark(std::array<int, 3> c) {
    return c[0] < 110 && c[1] < 110 && c[2] < 130;
}

// Where a point of the 1080 x 1920 canvas (origin at the centre, y up) falls in a picture
// whose width is the view's.
std::array<int, 2> CanvasPixel(const Picture& picture, float x, float y) {
    const float scale = static_cast<float>(picture.width) / 1080.0f;
    return {static_cast<int>(static_cast<float>(picture.width) / 2.0f + x * scale),
            static_cast<int>(static_cast<float>(picture.height) / 2.0f - y * scale)};
}

// How many pixels of a canvas row band (centre y, half height, from x0 to x1) pass `test`.
template <typename Test>
int CountInBand(const Picture& picture, float y, float halfHeight, float x0, float x1, Test test) {
    const auto [left, top] = CanvasPixel(picture, x0, y + halfHeight);
    const auto [right, bottom] = CanvasPixel(picture, x1, y - halfHeight);
    int count = 0;
    for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
            count += test(picture.At(px, py)) ? 1 : 0;
        }
    }
    return count;
}

using ScreenshotTest = ShotTest;

TEST_F(ScreenshotTest, HomeScreenShowsSkyBuildingAndButtons) {
    const Picture home = Shoot({"--seconds", "4"});
    ASSERT_EQ(home.width, 270);
    ASSERT_EQ(home.height, 480);
    EXPECT_TRUE(IsSky(home.At(5, 5)));       // above and beside the tower
    EXPECT_FALSE(IsSky(home.At(135, 240)));  // the building in the middle
    const auto play = home.At(95, 396);  // the Play button at canvas (0, -625), beside its symbol
    EXPECT_GT(play[1], play[0] + 60);
    EXPECT_GT(play[1], play[2] + 60);
}

TEST_F(ScreenshotTest, ThePictureAndItsProbesReplaceLinksPlantedThere) {
    const std::filesystem::path victim = dir / "victim.txt";
    std::ofstream(victim) << "keep me";
    const std::filesystem::path shot = dir / "shot.png";
    std::filesystem::create_symlink(victim, shot);
    std::filesystem::create_symlink(victim, dir / "shot.png.windows");
    const Picture home = Shoot({"--seconds", "1"});
    EXPECT_EQ(home.width, 270);
    EXPECT_FALSE(std::filesystem::is_symlink(shot));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "shot.png.windows"));
    EXPECT_EQ(ReadText(victim), "keep me");
}

// A picture to a device is written into it: the device stays one, and nothing is put beside it
// (as root the null device and a file beside it in /dev would otherwise be made files).
TEST_F(ScreenshotTest, APictureToADeviceLeavesTheDeviceAndNothingBesideIt) {
    // A node of the test's own for the null device where it may make one (as root), so that a
    // fault never replaces the machine's /dev/null; elsewhere /dev/null, which it cannot.
    std::filesystem::path null = dir / "null";
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        null = "/dev/null";
    }
    const int status = telvanor::test::RunGame(
        {"play", "--screenshot", null.string(), "--size", "270x480", "--seconds", "1"},
        dir / "err.txt");
    EXPECT_EQ(status, 0) << ReadText(dir / "err.txt");
    EXPECT_EQ(std::filesystem::symlink_status(null).type(), std::filesystem::file_type::character);
    for (const char* beside : {".windows", ".cleaner"}) {
        std::filesystem::path probes = null;
        probes += beside;
        EXPECT_FALSE(std::filesystem::exists(probes)) << probes;
    }
}

// A player asking for a picture gets the picture alone; the probes come with --probes.
TEST_F(ScreenshotTest, ThePicturesProbesAreWrittenOnlyWhenAskedFor) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "with --probes" : "without");
        const std::filesystem::path shot = dir / (asked ? "asked.png" : "plain.png");
        std::vector<std::string> args = {
            "play", "--screenshot", shot.string(), "--size", "270x480", "--seconds", "1"};
        if (asked) {
            args.push_back("--probes");
        }
        EXPECT_EQ(telvanor::test::RunGame(args, dir / "err.txt"), 0) << ReadText(dir / "err.txt");
        EXPECT_TRUE(std::filesystem::exists(shot));
        for (const char* beside : {".windows", ".cleaner"}) {
            std::filesystem::path probes = shot;
            probes += beside;
            EXPECT_EQ(std::filesystem::exists(probes), asked) << probes;
        }
    }
}

TEST_F(ScreenshotTest, FloorShowsCleanAndDirtyWindowsApart) {
    const Picture floor = Shoot({"--floor", "1", "--play", "--swipes", "RU", "--seconds", "8"});
    ASSERT_EQ(floor.width, 270);
    std::istringstream probes(ReadText(dir / "shot.png.windows"));
    std::vector<std::array<int, 3>> clean;
    std::vector<std::array<int, 3>> dirty;
    int x = 0;
    int y = 0;
    std::string look;
    while (probes >> x >> y >> look) {
        (look == "windowClean" ? clean : dirty).push_back(floor.At(x, y));
    }
    ASSERT_FALSE(clean.empty()) << "the swipes cleaned nothing";
    ASSERT_FALSE(dirty.empty());
    // The cleaner hangs in front of one window; every other clean window shows bright glass.
    int bright = 0;
    for (const auto& c : clean) {
        if (c[2] <= 200) {
            continue;
        }
        ++bright;
        for (const auto& d : dirty) {
            const int distance =
                std::abs(c[0] - d[0]) + std::abs(c[1] - d[1]) + std::abs(c[2] - d[2]);
            EXPECT_GT(distance, 90);
        }
    }
    EXPECT_GE(bright, static_cast<int>(clean.size()) - 1);
    EXPECT_GE(bright, 1);
}

// The first building's last floor finished by a script: the dialog's panel covers the middle
// of the view, and its title, its "Completed!" line and its button's caption are drawn on it.
TEST_F(ScreenshotTest, WinDialogCoversTheCentreWithItsTextDrawn) {
    const Picture shot =
        Shoot({"--floor", "3", "--script",
               std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/win_dialog.sim"});
    ASSERT_EQ(shot.width, 270);
    // The panel: 860 x 900 canvas units about (0, 120). Between its lines it is plain panel.
    for (const auto& [x, y] : {std::array<float, 2>{0, 0},
                               {-330, 120},
                               {330, 120},
                               {-330, -200},
                               {330, -200},
                               {-380, 350}}) {
        const auto [px, py] = CanvasPixel(shot, x, y);
        EXPECT_TRUE(IsPanel(shot.At(px, py))) << "canvas (" << x << ", " << y << ")";
    }
    // The title ("Building 1") about y 420 and "Completed!" about y 180: dark letters on the
    // panel, and panel between them.
    for (const float y : {420.0f, 180.0f}) {
        SCOPED_TRACE(y);
        const int letters = CountInBand(shot, y, 20.0f, -250.0f, 250.0f, IsDark);
        const int panel = CountInBand(shot, y, 20.0f, -250.0f, 250.0f, IsPanel);
        EXPECT_GT(letters, 40);
        EXPECT_GT(panel, letters);
    }
    // "Next": white letters on the green button about y -130.
    auto white = [](std::array<int, 3> c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; };
    auto green = [](std::array<int, 3> c) { return c[1] > c[0] + 60 && c[1] > c[2] + 60; };
    EXPECT_GT(CountInBand(shot, -130.0f, 25.0f, -150.0f, 150.0f, white), 10);
    EXPECT_GT(CountInBand(shot, -130.0f, 25.0f, -150.0f, 150.0f, green), 200);
}

// The bar's circles: building 3's ends in "Epic", whose letters stay inside the white circle
// (the circle's rim is white all round); the last building's, with nothing after it, shows a
// gold star rather than an empty circle.
TEST_F(ScreenshotTest, TheBarsEndCircleHoldsItsLabelOrAStar) {
    // The end circle: 90 canvas units across about (330, 800).
    auto gold = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 150 && c[2] < 100; };
    auto white = [](std::array<int, 3> c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; };
    const Picture last = Shoot({"--floor", "316", "--seconds", "4"});
    EXPECT_GT(CountInBand(last, 800.0f, 25.0f, 305.0f, 355.0f, gold), 40) << "no star";
    const Picture epic = Shoot({"--size", "540x960", "--floor", "9", "--seconds", "4"});
    // Just inside the rim, left and right of the letters: white, no ink.
    for (const float x : {292.0f, 368.0f}) {
        EXPECT_EQ(CountInBand(epic, 800.0f, 6.0f, x - 3.0f, x + 3.0f, IsDark), 0) << x;
        EXPECT_GT(CountInBand(epic, 800.0f, 6.0f, x - 3.0f, x + 3.0f, white), 10) << x;
    }
}

// The home screen names the building on show under the game's name, with a lock on one the
// player has not reached: none on building 1, one on building 2 browsed to.
TEST_F(ScreenshotTest, TheHomeScreenLocksABuildingNotReached) {
    // The lock stands at the right end of the building's pill, about (154, 410).
    auto lockInk = [&](const Picture& shot) {
        return CountInBand(shot, 410.0f, 22.0f, 136.0f, 172.0f, IsDark);
    };
    const Picture first = Shoot({"--size", "540x960", "--seconds", "4"});
    EXPECT_EQ(lockInk(first), 0) << "building 1 shows a lock";
    const Picture next =
        Shoot({"--size", "540x960", "--script",
               std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/browse_next.sim"});
    EXPECT_GT(lockInk(next), 60) << "building 2 shows no lock";
}

// Confetti flies when the dialog pops up: purple pieces, a colour nothing else on the screen
// has, are scattered over the picture.
TEST_F(ScreenshotTest, ConfettiFliesAsTheWinDialogPopsUp) {
    const Picture shot =
        Shoot({"--floor", "3", "--script",
               std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/win_confetti.sim"});
    ASSERT_EQ(shot.width, 270);
    auto purple = [](std::array<int, 3> c) { return c[0] > 180 && c[1] < 150 && c[2] > 200; };
    int pieces = 0;
    std::array<int, 4> quarters{};  // the picture's four quarters, top left to bottom right
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (purple(shot.At(x, y))) {
                ++pieces;
                ++quarters[static_cast<std::size_t>((y * 2 / shot.height) * 2 +
                                                    x * 2 / shot.width)];
            }
        }
    }
    EXPECT_GT(pieces, 30);
    EXPECT_GT(quarters[0] + quarters[1], 0) << "none from the top corners";
    EXPECT_GT(quarters[2] + quarters[3], 0) << "none from the fountain at the bottom";
}

}  // namespace
