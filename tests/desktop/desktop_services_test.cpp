#include "desktop/desktop_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/data_files.h"
#include "delivery/loopback_collector.h"
#include "host/recording_platform.h"
#include "platform/runtime.h"
#include "scene/flag_reset.h"
#include "scene/scene_builder.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

using namespace std::chrono_literals;

// The ids of the events in the collector's batches.
std::set<std::string> ArrivedIds(const std::vector<std::string>& bodies) {
    std::set<std::string> ids;
    for (const std::string& body : bodies) {
        // The searched text is 7 characters long, so the id starts at `at + 7`; 36 characters are
        // taken, the length of a UUID written as text. An event is found only if "id" is the first
        // field of its object.
        for (std::size_t at = body.find("{\"id\":\""); at != std::string::npos;
             at = body.find("{\"id\":\"", at + 1)) {
            ids.insert(body.substr(at + 7, 36));
        }
    }
    return ids;
}

// The window's services on the game: what the game reports waits in the outbox of its database
// while no collector is set, and reaches the collector from the next run that has one.
TEST(DesktopServices, TheGamesEventsWaitInTheOutboxAndReachTheCollector) {
    testing::TempFolder folder;
    const std::filesystem::path database = folder / "telvanor.db";
    std::ostringstream log;
    {
        // Declared before the platform and the runtime, so it is destroyed after both of them.
        DesktopServices services(DesktopServiceOptions{database, ""}, log);
        RecordingPlatform device;
        Platform platform{device.input,
                          device.audio,
                          device.device,
                          device.log,
                          services.Preferences(),
                          device.clock,
                          device.random,
                          services.Analytics(),
                          services.Attribution(),
                          services.Social(),
                          services.Notifications()};
        ResetSharedFlags();
        Runtime runtime;
        runtime.SetPlatform(platform);
        BuildGameScene(runtime.GetScene(), ShippedFloorLayouts());
        for (int frame = 0; frame < 120; ++frame) {
            runtime.RunFrame(frame / 60.0);
        }
        services.Close();
    }
    std::set<std::string> waiting;
    {
        AnalyticsOutbox outbox(std::make_shared<Database>(database), SystemWallClock());
        for (const OutboxEvent& event : outbox.Oldest(1000)) {
            waiting.insert(event.id);
        }
    }
    // An empty set would equal the ids of a collector that received nothing, and the checks below
    // would then prove nothing.
    ASSERT_FALSE(waiting.empty()) << "the game's start reported nothing";

    testing::LoopbackCollector collector;
    {
        DesktopServices services(DesktopServiceOptions{database, collector.Address()}, log);
        // Delivery is awaited for at most 500 x 10 ms, about 5 seconds of sleep. Sets are
        // compared, so an id that arrives twice counts once.
        for (int i = 0; i < 500 && ArrivedIds(collector.Bodies()) != waiting; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        services.Close();
    }
    EXPECT_EQ(ArrivedIds(collector.Bodies()), waiting);
    AnalyticsOutbox outbox(std::make_shared<Database>(database), SystemWallClock());
    EXPECT_EQ(outbox.Count(), 0) << "delivered events stay in the outbox";
}

// Values an older version or a hand edit left in the database: said once on standard error and
// rewritten as the window opens, so the game starts on a floor it can play.
TEST(DesktopServices, StoredValuesTheGameCannotPlayFromAreSaidAndRewritten) {
    testing::TempFolder folder;
    const std::filesystem::path database = folder / "telvanor.db";
    {
        SqlitePreferenceStore store(database);
        store.SetInts(std::vector<PreferenceWrite>{
            {"currentFloor", INT32_MIN}, {"currentBuilding", 1}, {"sound", 2}, {"floor1", 1}});
    }
    std::ostringstream err;
    {
        DesktopServices services(DesktopServiceOptions{database, ""}, err);
        EXPECT_EQ(services.Preferences().GetInt("currentFloor"), 1);
        EXPECT_EQ(services.Preferences().GetInt("sound"), 0);
        services.Close();
    }
    EXPECT_EQ(err.str(),
              "telvanor: the stored currentFloor -2147483648 is invalid; it is 1 from now on\n"
              "telvanor: the stored sound 2 is invalid; it is 0 from now on\n");
    SqlitePreferenceStore reopened(database);
    EXPECT_EQ(reopened.GetInt("currentFloor"), 1);
    EXPECT_EQ(reopened.GetInt("floor1"), 1);
}

}  // namespace
}  // namespace telvanor
