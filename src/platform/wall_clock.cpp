/*
 * Converts times to second counts and text, and reads the current time for a fixed clock and a
 * system clock. Both LocalNow methods give whole seconds: one adds a set offset to its instant,
 * the other asks the C library for local time.
 */
#include "platform/wall_clock.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace telvanor {

std::int64_t SecondsSinceEpoch(UtcTime time) {
    // duration_cast truncates toward zero, which floor would not do before 1970.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::int32_t TimeStamp(UtcTime time) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::int64_t seconds = SecondsSinceEpoch(time);
    // Counts outside 32 bits are held at the limit instead of wrapping: 2147483648 gives
    // 2147483647.
    if (seconds < lowest) {
        return static_cast<std::int32_t>(lowest);
    }
    if (seconds > highest) {
        return static_cast<std::int32_t>(highest);
    }
    return static_cast<std::int32_t>(seconds);
}

std::string FormatLocalDateTime(LocalDateTime time) {
    using namespace std::chrono;
    // Flooring keeps the remainder from going negative: one second before 1970 gives 1969-12-31
    // and 23:59:59.
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

LocalDateTime FixedWallClock::LocalNow() const {
    auto local = std::chrono::floor<std::chrono::seconds>(utc_.time_since_epoch()) + utcOffset_;
    return LocalDateTime{local};
}

UtcTime SystemWallClock::UtcNow() const {
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

LocalDateTime SystemWallClock::LocalNow() const {
    using namespace std::chrono;
    std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm_year counts from 1900 and tm_mon from 0, so 125, 0 and 31 make 2025-01-31.
    local_days day{year{parts.tm_year + 1900} / (parts.tm_mon + 1) / parts.tm_mday};
    return day + hours{parts.tm_hour} + minutes{parts.tm_min} + seconds{parts.tm_sec};
}

}  // namespace telvanor
