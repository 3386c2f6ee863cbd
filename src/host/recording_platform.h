#pragma once

#include <chrono>
#include <cstdint>

#include "analytics/service_clients.h"
#include "platform/platform.h"

namespace telvanor {

// A full platform made of the scripted, recording and in-memory ports, owned together: the
// fixture of tests and the headless runner. Every port is public so that a test scripts the
// input, sets the clock and reads what was recorded; `platform` bundles them for the runtime.
class RecordingPlatform {
  public:
    static constexpr std::uint64_t DEFAULT_SEED = 1;
    // 2024-03-01 12:00:00 UTC, so that time stamps are neither 0 nor near a 32-bit bound.
    static constexpr UtcTime DEFAULT_UTC = UtcTime{std::chrono::seconds{1709294400}};
    // Local time two hours ahead of UTC, so that mixing up the two clocks shows in a test.
    static constexpr std::chrono::seconds DEFAULT_UTC_OFFSET = std::chrono::hours{2};

    explicit RecordingPlatform(std::uint64_t seed = DEFAULT_SEED)
        : clock(DEFAULT_UTC, DEFAULT_UTC_OFFSET), random(seed) {}
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    ScriptedInput input;
    RecordingAudioOutput audio;
    RecordingDevice device;
    RecordingDevelopmentLog log;
    MemoryPreferenceStore preferences;
    FixedWallClock clock;
    SeededRandom random;
    RecordingServices services;
    RecordingNotificationService notifications;

    // Declared last: it refers to every port above.
    Platform platform{input,
                      audio,
                      device,
                      log,
                      preferences,
                      clock,
                      random,
                      services.analytics,
                      services.attribution,
                      services.social,
                      notifications};
};

}  // namespace telvanor
