// The renderer's pictures stay as they were: each scene below, taken at 270 x 480 and halved
// to 135 x 240 (each pixel the mean of four), matches its reference picture in
// tests/desktop/pictures within a small tolerance, so that a change to how the frame is drawn
// (culling, batching, ordering, cheaper shading) cannot change what the player sees unnoticed.
//
// After a change that is meant to change the looks, make the references anew with
//   TELVANOR_WRITE_PICTURES=1 build/debug/tests/telvanor_desktop_tests --gtest_filter='Scenes/*'
// and look at them before committing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/shot_files.h"

namespace {

using telvanor::test::Picture;
using telvanor::test::ReadPng;
using telvanor::test::ShotTest;
using telvanor::test::WritePng;

const std::string SCRIPTS = std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/scripts/";
const std::string PICTURES = std::string(TELVANOR_SOURCE_DIR) + "/tests/desktop/pictures/";

// A pixel is off when one of its channels is more than this far from the reference's.
constexpr int OFF_BY = 40;
// At most this share of the pixels may be off (an edge moved by part of a pixel), and the
// channels' mean difference at most this much.
constexpr double OFF_SHARE = 0.004;
constexpr double MEAN_DIFFERENCE = 1.0;

struct Scene {
    const char* name;
    std::vector<std::string> args;
};

// Test names and failures show the scene's name.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        {"home", {"--seconds", "3"}},
        {"camera_flight", {"--script", SCRIPTS + "camera_flight.sim"}},
        {"travel", {"--script", SCRIPTS + "travel.sim"}},
        {"sparkles", {"--floor", "1", "--script", SCRIPTS + "sparkles.sim"}},
        {"floor_played", {"--floor", "1", "--play", "--swipes", "RU", "--seconds", "8"}},
        {"epic_floor", {"--floor", "7", "--play", "--swipes", "L", "--seconds", "6"}},
        {"win_dialog", {"--floor", "3", "--script", SCRIPTS + "win_dialog.sim"}},
        {"confetti", {"--floor", "3", "--script", SCRIPTS + "win_confetti.sim"}},
    };
    return scenes;
}

// The picture halved in both directions, each pixel the rounded mean of four.
Picture Halved(const Picture& full) {
    Picture half;
    half.width = full.width / 2;
    half.height = full.height / 2;
    half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += full.rgba[((static_cast<std::size_t>(y) * 2 + dy) * full.width +
                                          x * 2 + dx) *
                                             4 +
                                         c];
                    }
                }
                half.rgba[(static_cast<std::size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

class PictureTest : public ShotTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(PictureTest, MatchesTheReference) {
    const Scene& scene = GetParam();
    const Picture shot = Halved(Shoot(scene.args));
    ASSERT_EQ(shot.width, 135);
    const std::string reference = PICTURES + scene.name + ".png";
    if (std::getenv("TELVANOR_WRITE_PICTURES") != nullptr) {
        ASSERT_TRUE(WritePng(reference, shot)) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    const Picture expected = ReadPng(reference);
    ASSERT_EQ(expected.width, shot.width) << reference;
    ASSERT_EQ(expected.height, shot.height) << reference;
    int off = 0;
    long total = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const auto a = shot.At(x, y);
            const auto b = expected.At(x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(a[c] - b[c]));
                total += std::abs(a[c] - b[c]);
            }
            off += worst > OFF_BY ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(shot.width) * shot.height;
    EXPECT_LE(off, static_cast<int>(OFF_SHARE * pixels)) << "pixels off in " << scene.name;
    EXPECT_LE(static_cast<double>(total) / (pixels * 3.0), MEAN_DIFFERENCE) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, PictureTest, ::testing::ValuesIn(Scenes()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
