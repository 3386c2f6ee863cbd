#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace telvanor {

// A point in UTC, to the microsecond.
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;
// A date and time as the device's clock shows it in its own time zone, to the second. Adding
// hours or days to it moves the wall-clock reading: 20:00 plus one day is 20:00 the next day.
using LocalDateTime = std::chrono::local_time<std::chrono::seconds>;

// The calendar clock of the device, in UTC and in local time. The game reads it for time stamps
// and to schedule the reminder; it is not the game clock, which counts the seconds of the run
// and belongs to the runtime.
class WallClock {
  public:
    virtual ~WallClock() = default;

    virtual UtcTime UtcNow() const = 0;
    virtual LocalDateTime LocalNow() const = 0;
};

// Whole seconds from 1970-01-01 00:00:00 UTC to `time`, truncated toward zero.
std::int64_t SecondsSinceEpoch(UtcTime time);

// The time stamp the game stores: SecondsSinceEpoch in a 32-bit integer. A time outside the
// 32-bit range (after 2038-01-19 03:14:07 UTC) clamps to its bounds rather than wrapping, so
// later stamps never compare below earlier ones.
std::int32_t TimeStamp(UtcTime time);

// The time stamp of the clock's current reading.
inline std::int32_t TimeStampNow(const WallClock& clock) {
    return TimeStamp(clock.UtcNow());
}

// "2024-05-01 15:00:00": for logs and test messages.
std::string FormatLocalDateTime(LocalDateTime time);

// A wall clock that stands still until it is set or advanced: for tests and headless runs. Local
// time is UTC moved by a fixed offset, which makes no daylight-saving changes.
class FixedWallClock final : public WallClock {
  public:
    explicit FixedWallClock(UtcTime utc = UtcTime{}, std::chrono::seconds utcOffset = {})
        : utc_(utc), utcOffset_(utcOffset) {}

    UtcTime UtcNow() const override { return utc_; }
    LocalDateTime LocalNow() const override;

    void SetUtc(UtcTime utc) { utc_ = utc; }
    void Advance(std::chrono::microseconds step) { utc_ += step; }
    // Local time = UTC + offset (east of Greenwich is positive).
    void SetUtcOffset(std::chrono::seconds utcOffset) { utcOffset_ = utcOffset; }

  private:
    UtcTime utc_;
    std::chrono::seconds utcOffset_;
};

// The device's own clock, in the time zone of the process (TZ or the system setting).
class SystemWallClock final : public WallClock {
  public:
    UtcTime UtcNow() const override;
    LocalDateTime LocalNow() const override;
};

}  // namespace telvanor
