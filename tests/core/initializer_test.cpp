/*
 * Checks that a component added to a scene fills in missing stored preferences without touching
 * those already there, and that it does so early enough for other components. The first two tests
 * look at the store straight after the component is added, with no frame run. The last one runs a
 * frame, so that reader components copy what they find in their scene-start step.
 */
#include "core/initializer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/recording_platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"

namespace telvanor {
namespace {

// Reads the keys the controllers read in their scene-start steps, as they would.
class EarlyReader final : public Component {
  public:
    std::map<std::string, std::int32_t> seen;
    void OnSceneStart() override {
        PreferenceStore& store = GetRuntime().GetPlatform().preferences;
        for (std::string_view key :
             {keys::CURRENT_FLOOR, keys::CURRENT_BUILDING, keys::SOUND, keys::HAPTIC}) {
            seen[std::string(key)] = store.GetInt(key);
        }
    }
};

class InitializerTest : public ::testing::Test {
  protected:
    // Declared before the runtime, so it is destroyed after the runtime that was given its
    // platform.
    RecordingPlatform device;
    Runtime runtime;
    void SetUp() override { runtime.SetPlatform(device.platform); }
};

TEST_F(InitializerTest, AFirstLaunchGetsEveryDefault) {
    runtime.GetScene().Create("init").AddComponent<Initializer>();
    const std::map<std::string, std::int32_t, std::less<>> expected = {
        {"currentFloor", 1},
        {"currentBuilding", 1},
        {"sound", 1},
        {"haptic", 1},
        {"initial", 1},
        {"inGameTime", 0},
        {"installTime", TimeStampNow(device.clock)},
    };
    // Compares the whole store, so an extra key fails the test just as a missing one does.
    EXPECT_EQ(device.preferences.Values(), expected);
    EXPECT_FALSE(device.preferences.HasKey("currentLevel"));
}

TEST_F(InitializerTest, OnlyMissingKeysAreFilled) {
    device.preferences.SetInt("sound", 0);
    device.preferences.SetInt("currentFloor", 0);  // a stored 0 is a value too
    device.preferences.SetInt("installTime", 17);
    device.clock.Advance(std::chrono::hours(5));
    runtime.GetScene().Create("init").AddComponent<Initializer>();
    EXPECT_EQ(device.preferences.GetInt("sound"), 0);
    EXPECT_EQ(device.preferences.GetInt("currentFloor"), 0);
    EXPECT_EQ(device.preferences.GetInt("installTime"), 17);
    // The one key here that was not stored beforehand: without it, the test would also pass if
    // nothing were filled in.
    EXPECT_EQ(device.preferences.GetInt("haptic"), 1);
}

TEST_F(InitializerTest, DefaultsAreInPlaceBeforeAnySceneStartStepWhateverTheOrder) {
    for (TickOrder order : {TickOrder::AsAdded, TickOrder::Reversed, TickOrder::Shuffled}) {
        // A new store for each order, since defaults left by an earlier pass would hide a late
        // write.
        RecordingPlatform fresh;
        Runtime run;
        run.SetPlatform(fresh.platform);
        run.SetTickOrder(order, 3);
        // The readers come first in the scene, the initializer last.
        EarlyReader& a = run.GetScene().Create("camera").AddComponent<EarlyReader>();
        EarlyReader& b = run.GetScene().Create("cleaner").AddComponent<EarlyReader>();
        run.GetScene().Create("init").AddComponent<Initializer>();
        run.RunFrame(0.0);
        for (const EarlyReader* reader : {&a, &b}) {
            // at() throws if the reader's scene-start step never ran, so an empty map cannot pass.
            EXPECT_EQ(reader->seen.at("currentFloor"), 1);
            EXPECT_EQ(reader->seen.at("currentBuilding"), 1);
            EXPECT_EQ(reader->seen.at("sound"), 1);
            EXPECT_EQ(reader->seen.at("haptic"), 1);
        }
    }
}

}  // namespace
}  // namespace telvanor
