/*
 * Runs a component in a runtime whose platform is the recording one, then reads back what its
 * ticks left there. The fixture must install the platform before frames run, since the component
 * looks its ports up through the runtime on each tick.
 */
#include "host/recording_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/runtime_fixture.h"

namespace telvanor {
namespace {

// Reaches the ports the way a controller does, through its runtime.
class Chirper : public Component {
  public:
    void Tick() override {
        Platform& platform = GetRuntime().GetPlatform();
        platform.audio.PlayOneShot("source1", "makara", 0.5f);
        platform.analytics.SendDesignEvent("tick", TimeStampNow(platform.clock));
        platform.log.Write("tick");
    }
};

class RecordingPlatformTest : public testing::RuntimeTest {
  protected:
    RecordingPlatformTest() {
        runtime.SetPlatform(recording.platform);
        // Plays are stamped from the runtime's own clock, which the frames advance.
        recording.audio.SetGameClock(runtime.Clock());
    }

    RecordingPlatform recording;
};

TEST_F(RecordingPlatformTest, ComponentsReachTheRecordingPortsAndPlaysCarryTheGameTime) {
    scene.Create("cleaner").AddComponent<Chirper>();
    Frames(3);

    std::vector<std::optional<double>> times;
    for (const auto& played : recording.audio.Played()) {
        // The expected gameTime is the record's own, so this compares only the other three fields.
        EXPECT_EQ(played, (PlayedClip{"source1", "makara", 0.5f, played.gameTime}));
        times.push_back(played.gameTime);
    }
    // The first tick sees time 0, so three frames end at 2 * step.
    EXPECT_EQ(times, (std::vector<std::optional<double>>{0.0, step, 2 * step}));
    // Analytics calls land in the services' log, apart from the lines written to platform.log.
    ASSERT_EQ(recording.services.log.Calls().size(), 3u);
    EXPECT_EQ(recording.services.log.Lines()[0], "analytics design tick = 1709294400");
    EXPECT_EQ(recording.log.Lines().size(), 3u);
}

}  // namespace
}  // namespace telvanor
