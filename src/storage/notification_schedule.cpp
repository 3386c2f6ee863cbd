/*
 * Keeps notification channels, pending notifications and shown ones in three database tables
 * through statements prepared once in the constructor and run again for each call. A call binds
 * its parameters, steps the statement and leaves a ResetOnExit to clear it, on an exception too.
 * Writes first pass through BeginWrite for the file check and the write lock; reads take no lock,
 * and since the statements are shared members, two threads must not call in at the same time.
 * Delivery runs from DueAt, which gives ids, to Pending, which loads one, while Remove takes it
 * off separately.
 */
#include "storage/notification_schedule.h"

#include <utility>

#include "platform/whole_number.h"
#include "storage/storage_error.h"

namespace telvanor {

namespace {

// OR REPLACE deletes the conflicting row and inserts a new one, so a column missing from this list
// would fall back to its default instead of keeping its old value.
constexpr std::string_view KEEP_CHANNEL_SQL =
    "INSERT OR REPLACE INTO notification_channel (id, name, description, importance, "
    "bypasses_dnd, shows_badge, enables_lights, enables_vibration, lock_screen_visibility, "
    "vibration_pattern) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
// The id is not selected, so columns count from the name: column n here is what parameter n + 2 of
// the insert wrote, for example column 8 and parameter 10 for the pattern.
constexpr std::string_view CHANNEL_SQL =
    "SELECT name, description, importance, bypasses_dnd, shows_badge, enables_lights, "
    "enables_vibration, lock_screen_visibility, vibration_pattern FROM notification_channel "
    "WHERE id = ?1";
constexpr std::string_view PUT_SQL =
    "INSERT OR REPLACE INTO notification_pending (id, channel, title, text, small_icon, "
    "large_icon, fire_time) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr std::string_view PENDING_SQL =
    "SELECT channel, title, text, small_icon, large_icon, fire_time FROM notification_pending "
    "WHERE id = ?1";
// The id breaks ties, which makes the order repeatable: with id 9 at time 90 and ids 7 and 3 at
// 100, a bound time of 100 gives 9, 3, 7, and 99 gives only 9.
constexpr std::string_view DUE_SQL =
    "SELECT id FROM notification_pending WHERE fire_time <= ?1 ORDER BY fire_time, id";
constexpr std::string_view COUNT_SQL = "SELECT count(*) FROM notification_pending";
constexpr std::string_view REMOVE_SQL = "DELETE FROM notification_pending WHERE id = ?1";
constexpr std::string_view RECORD_SHOWN_SQL =
    "INSERT OR REPLACE INTO notification_shown (server, server_id, id) VALUES (?1, ?2, ?3)";
constexpr std::string_view SHOWN_SQL =
    "SELECT server, server_id, id FROM notification_shown ORDER BY server, server_id";
constexpr std::string_view FORGET_SHOWN_SQL =
    "DELETE FROM notification_shown WHERE server = ?1 AND server_id = ?2";

// Steps of 0, 250 and 100 ms become "0,250,100"; an empty pattern becomes an empty text, which
// SplitPattern turns back into an empty pattern.
std::string JoinPattern(const std::vector<std::chrono::milliseconds>& pattern) {
    std::string text;
    for (const auto& step : pattern) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(step.count());
    }
    return text;
}

// Returns nullopt as soon as one part is not a whole number, which callers must tell apart from
// the empty vector that an empty text gives.
std::optional<std::vector<std::chrono::milliseconds>> SplitPattern(std::string_view text) {
    std::vector<std::chrono::milliseconds> pattern;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::optional<std::int64_t> value = ParseWholeNumber<std::int64_t>(part);
        if (!value) {
            return std::nullopt;
        }
        pattern.emplace_back(*value);
        // The last number has no comma after it. Without this case npos + 1 would wrap to 0, and
        // the loop would read that number again without end.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return pattern;
}

}  // namespace

// The statements are prepared from the member, as the parameter has been moved from by then.
// database_ is declared before them, so it is set first and destroyed last, and no statement
// outlives the connection through this object.
NotificationSchedule::NotificationSchedule(std::shared_ptr<Database> database)
    : database_(std::move(database)),
      keepChannel_(*database_, KEEP_CHANNEL_SQL),
      channel_(*database_, CHANNEL_SQL),
      put_(*database_, PUT_SQL),
      pending_(*database_, PENDING_SQL),
      due_(*database_, DUE_SQL),
      count_(*database_, COUNT_SQL),
      remove_(*database_, REMOVE_SQL),
      recordShown_(*database_, RECORD_SHOWN_SQL),
      shown_(*database_, SHOWN_SQL),
      forgetShown_(*database_, FORGET_SHOWN_SQL) {}

// The caller must keep the returned lock in a named variable until its statement has run; a
// discarded one unlocks at once. The mutex is recursive, so a thread that already holds it for a
// transaction can still write here, and the write then joins that transaction.
std::unique_lock<std::recursive_mutex> NotificationSchedule::BeginWrite() {
    database_->CheckStillInPlace();
    return database_->LockWrites();
}

void NotificationSchedule::KeepChannel(const NotificationChannel& channel) {
    // Declared before the reset on purpose: locals are destroyed in reverse, so the statement is
    // reset while the lock is still held.
    const auto writes = BeginWrite();
    ResetOnExit reset(keepChannel_);
    keepChannel_.BindText(1, channel.id);
    keepChannel_.BindText(2, channel.name);
    keepChannel_.BindText(3, channel.description);
    keepChannel_.BindInt(4, channel.importance);
    keepChannel_.BindInt(5, channel.bypassesDoNotDisturb ? 1 : 0);
    keepChannel_.BindInt(6, channel.showsBadge ? 1 : 0);
    keepChannel_.BindInt(7, channel.enablesLights ? 1 : 0);
    keepChannel_.BindInt(8, channel.enablesVibration ? 1 : 0);
    keepChannel_.BindInt(9, channel.lockScreenVisibility);
    keepChannel_.BindText(10, JoinPattern(channel.vibrationPattern));
    // An insert yields no rows, so a single Step runs it to the end, and failure arrives as an
    // exception rather than as the returned false.
    keepChannel_.Step();
}

std::optional<NotificationChannel> NotificationSchedule::Channel(std::string_view id) {
    ResetOnExit reset(channel_);
    channel_.BindText(1, id);
    if (!channel_.Step()) {
        return std::nullopt;
    }
    NotificationChannel channel;
    channel.id = std::string(id);
    channel.name = std::string(channel_.ColumnText(0));
    channel.description = std::string(channel_.ColumnText(1));
    channel.importance = static_cast<int>(channel_.ColumnInt(2));
    channel.bypassesDoNotDisturb = channel_.ColumnInt(3) != 0;
    channel.showsBadge = channel_.ColumnInt(4) != 0;
    channel.enablesLights = channel_.ColumnInt(5) != 0;
    channel.enablesVibration = channel_.ColumnInt(6) != 0;
    channel.lockScreenVisibility = static_cast<int>(channel_.ColumnInt(7));
    // An unreadable pattern is reported as damage instead of passing for a channel without
    // vibration; an empty text is valid and gives an empty pattern.
    std::optional pattern = SplitPattern(channel_.ColumnText(8));
    if (!pattern) {
        throw StorageError(database_->File(), "is damaged: the notification channel \"" +
                                                  channel.id +
                                                  "\" has a vibration pattern that is not a "
                                                  "list of numbers. Telvanor left the file as "
                                                  "it is.");
    }
    channel.vibrationPattern = std::move(*pattern);
    return channel;
}

void NotificationSchedule::Put(int id, std::string_view channelId,
                               const Notification& notification) {
    const auto writes = BeginWrite();
    ResetOnExit reset(put_);
    put_.BindInt(1, id);
    put_.BindText(2, channelId);
    put_.BindText(3, notification.title);
    put_.BindText(4, notification.text);
    put_.BindText(5, notification.smallIcon);
    put_.BindText(6, notification.largeIcon);
    // Stored as a bare tick count that Pending reads back as seconds and DueAt compares with its
    // own count, so LocalDateTime must keep counting in whole seconds.
    put_.BindInt(7, notification.fireTime.time_since_epoch().count());
    put_.Step();
}

std::optional<ScheduledNotification> NotificationSchedule::Pending(int id) {
    ResetOnExit reset(pending_);
    pending_.BindInt(1, id);
    if (!pending_.Step()) {
        return std::nullopt;
    }
    // The column views end with the reset on return, so the texts are copied into strings that the
    // result owns.
    ScheduledNotification scheduled;
    scheduled.channelId = std::string(pending_.ColumnText(0));
    scheduled.notification.title = std::string(pending_.ColumnText(1));
    scheduled.notification.text = std::string(pending_.ColumnText(2));
    scheduled.notification.smallIcon = std::string(pending_.ColumnText(3));
    scheduled.notification.largeIcon = std::string(pending_.ColumnText(4));
    scheduled.notification.fireTime = LocalDateTime(std::chrono::seconds(pending_.ColumnInt(5)));
    return scheduled;
}

// Reads the ids to the end before returning and changes no row, so the caller can remove
// notifications while walking the result. The same ids come back on the next call until they are
// removed or put at a later time.
std::vector<int> NotificationSchedule::DueAt(LocalDateTime now) {
    ResetOnExit reset(due_);
    due_.BindInt(1, now.time_since_epoch().count());
    std::vector<int> ids;
    while (due_.Step()) {
        ids.push_back(static_cast<int>(due_.ColumnInt(0)));
    }
    return ids;
}

std::int64_t NotificationSchedule::PendingCount() {
    ResetOnExit reset(count_);
    // count(*) gives one row even for an empty table, so the usual 0 comes from the column. The
    // value is read before the reset clears the row.
    return count_.Step() ? count_.ColumnInt(0) : 0;
}

// Deleting no row is not an error in SQL, so an id that is already gone passes quietly.
void NotificationSchedule::Remove(int id) {
    const auto writes = BeginWrite();
    ResetOnExit reset(remove_);
    remove_.BindInt(1, id);
    remove_.Step();
}

void NotificationSchedule::RecordShown(const ShownNotification& shown) {
    const auto writes = BeginWrite();
    ResetOnExit reset(recordShown_);
    recordShown_.BindText(1, shown.server);
    recordShown_.BindInt(2, shown.serverId);
    recordShown_.BindInt(3, shown.id);
    recordShown_.Step();
}

std::vector<ShownNotification> NotificationSchedule::Shown() {
    ResetOnExit reset(shown_);
    std::vector<ShownNotification> all;
    while (shown_.Step()) {
        // The server's id is bound as a 64-bit integer, so its whole unsigned 32-bit range
        // survives storage and this cast restores it exactly.
        all.push_back({std::string(shown_.ColumnText(0)),
                       static_cast<std::uint32_t>(shown_.ColumnInt(1)),
                       static_cast<int>(shown_.ColumnInt(2))});
    }
    return all;
}

// Matches on the server and its id together, because another server may use the same number; the
// game's id in the argument plays no part.
void NotificationSchedule::ForgetShown(const ShownNotification& shown) {
    const auto writes = BeginWrite();
    ResetOnExit reset(forgetShown_);
    forgetShown_.BindText(1, shown.server);
    forgetShown_.BindInt(2, shown.serverId);
    forgetShown_.Step();
}

}  // namespace telvanor
