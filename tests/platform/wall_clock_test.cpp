/*
 * Checks the conversion of UTC times to whole seconds and 32-bit stamps, and the local time shown
 * by a fixed and by the system clock. The fixed clock moves only when told, so its readings are
 * compared with exact text. The system clock keeps running, so its local time is held between two
 * UTC readings, with the process's time zone switched for the test and restored after it.
 */
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace telvanor {
namespace {

using std::chrono::microseconds;

constexpr std::int32_t STAMP_LOWEST = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t STAMP_HIGHEST = std::numeric_limits<std::int32_t>::max();

// The seconds keep their full 64-bit value, while the stamp is the same number held within 32
// bits; the two differ only in the rows outside that range.
struct StampCase {
    const char* what;
    std::int64_t microsecondsSinceEpoch;
    std::int64_t seconds;
    std::int32_t stamp;
};

TEST(TimeStamp, TruncatesTowardZeroAndClampsTo32Bits) {
    const StampCase cases[] = {
        {"the epoch", 0, 0, 0},
        {"just before the next second", 1'999'999, 1, 1},
        {"a recent time", 1'709'294'400'700'000, 1'709'294'400, 1'709'294'400},
        {"half a second before 1970", -500'000, 0, 0},
        {"one and a half seconds before 1970", -1'500'000, -1, -1},
        {"the last 32-bit second", 2'147'483'647'900'000, 2'147'483'647, STAMP_HIGHEST},
        {"the first second past 32 bits", 2'147'483'648'000'000, 2'147'483'648, STAMP_HIGHEST},
        {"the first 32-bit second", -2'147'483'648'900'000, -2'147'483'648, STAMP_LOWEST},
        {"before the 32-bit range", -2'147'483'649'000'000, -2'147'483'649, STAMP_LOWEST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UtcTime time{microseconds{c.microsecondsSinceEpoch}};
        // Truncation shows below zero: -1.5 s gives -1, where rounding down would give -2.
        EXPECT_EQ(SecondsSinceEpoch(time), c.seconds);
        EXPECT_EQ(TimeStamp(time), c.stamp);
    }
}

TEST(FixedWallClock, LocalTimeIsUtcMovedByTheOffsetToTheSecond) {
    // 2024-02-28 22:30:00.9 UTC, shown three hours ahead.
    FixedWallClock clock(UtcTime{microseconds{1'709'159'400'900'000}}, std::chrono::hours{3});
    EXPECT_EQ(FormatLocalDateTime(clock.LocalNow()), "2024-02-29 01:30:00");
    // The stamp counts UTC seconds, so the three-hour offset leaves it alone.
    EXPECT_EQ(TimeStampNow(clock), 1'709'159'400);

    clock.Advance(std::chrono::hours{1});
    EXPECT_EQ(FormatLocalDateTime(clock.LocalNow()), "2024-02-29 02:30:00");
    EXPECT_EQ(TimeStampNow(clock), 1'709'163'000);

    // A day later on the wall clock is the same reading on the next day, leap day included.
    EXPECT_EQ(FormatLocalDateTime(clock.LocalNow() + std::chrono::days{1}), "2024-03-01 02:30:00");

    // The new offset replaces the old one: 23:30 UTC less five hours is 18:30.
    clock.SetUtcOffset(std::chrono::hours{-5});
    EXPECT_EQ(FormatLocalDateTime(clock.LocalNow()), "2024-02-28 18:30:00");
}

// Sets the process's time zone for one test and puts the old one back afterwards.
class TimeZoneFixture : public testing::Test {
  protected:
    void SetZone(const char* zone) {
        setenv("TZ", zone, 1);
        // A changed TZ is picked up for the whole process here, not just for this fixture.
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Read while the fixture is constructed, before a test can call SetZone, and copied because
    // setenv may invalidate the pointer getenv returned. An empty optional means TZ was not set,
    // so TearDown removes it.
    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(TimeZoneFixture, SystemClockShowsLocalTimeInTheProcessZone) {
    using namespace std::chrono;
    SystemWallClock clock;
    // In a POSIX TZ string the sign counts hours west of UTC, so EAST-3 is three hours ahead and
    // WEST+7 is seven behind.
    for (auto [zone, offset] : {std::pair{"UTC0", hours{0}}, std::pair{"EAST-3", hours{3}},
                                std::pair{"WEST+7", hours{-7}}}) {
        SCOPED_TRACE(zone);
        SetZone(zone);
        auto before = floor<seconds>(clock.UtcNow());
        auto local = clock.LocalNow();
        auto after = floor<seconds>(clock.UtcNow());
        auto expectedLow = local_seconds{before.time_since_epoch()} + offset;
        // The later reading is also cut to whole seconds, so the upper bound holds only if
        // LocalNow drops its fraction.
        auto expectedHigh = local_seconds{after.time_since_epoch()} + offset;
        EXPECT_GE(local, expectedLow);
        EXPECT_LE(local, expectedHigh);
    }
}

}  // namespace
}  // namespace telvanor
