#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification_service.h"
#include "platform/wall_clock.h"
#include "storage/database.h"

namespace telvanor {

// A notification that the desktop's notification server shows now: the server's bus name
// (which changes whenever the server restarts, and with it the meaning of its ids), the
// server's own id for it, and the game's id it was scheduled under.
struct ShownNotification {
    std::string server;
    std::uint32_t serverId = 0;
    int id = 0;

    bool operator==(const ShownNotification&) const = default;
};

// The game's notification schedule in Telvanor's database, so that it survives the game
// closing: the channels registered, the reminders waiting for their time (at most one per id)
// and the notifications shown. Every write is one statement, its own transaction, so the
// schedule may be used from a thread other than the game's (one thread at a time: the caller
// locks). Throws StorageError when the database fails.
class NotificationSchedule {
  public:
    explicit NotificationSchedule(std::shared_ptr<Database> database);

    // Creates the channel or replaces the one with the same id.
    void KeepChannel(const NotificationChannel& channel);
    std::optional<NotificationChannel> Channel(std::string_view id);

    // Puts the notification under `id`, replacing what was pending under it.
    void Put(int id, std::string_view channelId, const Notification& notification);
    std::optional<ScheduledNotification> Pending(int id);
    // The ids of the pending notifications due at `now` (fire time not after it), soonest first.
    std::vector<int> DueAt(LocalDateTime now);
    std::int64_t PendingCount();
    // Takes the notification off the schedule; an unknown id changes nothing.
    void Remove(int id);

    void RecordShown(const ShownNotification& shown);
    std::vector<ShownNotification> Shown();
    void ForgetShown(const ShownNotification& shown);

  private:
    // Checks that the file is still in place and holds the database's write lock, which the
    // delivery thread's writes need (see Database::LockWrites).
    std::unique_lock<std::recursive_mutex> BeginWrite();

    std::shared_ptr<Database> database_;
    Statement keepChannel_;
    Statement channel_;
    Statement put_;
    Statement pending_;
    Statement due_;
    Statement count_;
    Statement remove_;
    Statement recordShown_;
    Statement shown_;
    Statement forgetShown_;
};

}  // namespace telvanor
