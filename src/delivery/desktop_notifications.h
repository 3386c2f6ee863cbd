#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "delivery/process_runner.h"
#include "platform/development_log.h"
#include "platform/notification_service.h"
#include "platform/wall_clock.h"
#include "storage/notification_schedule.h"

namespace telvanor {

// The desktop's notification server, which puts a notification on the screen now. Throws
// NotificationError with the reason when there is no session bus or no server on it.
class NotificationServer {
  public:
    virtual ~NotificationServer() = default;

    // Shows the notification and says where: the server's address and its id for it (`id` of
    // the result is the game's id, passed through).
    virtual ShownNotification Show(const NotificationChannel& channel,
                                   const Notification& notification, int id) = 0;
    // Closes a notification shown earlier when the server that showed it still runs; one that
    // has gone since took its notifications with it, and its ids now mean nothing.
    virtual void Close(const ShownNotification& shown) = 0;
    // Returns when a server can be reached (starting it if the bus knows how).
    virtual void Check() = 0;
};

// The name of the systemd user units that deliver reminder `id` while the game is closed:
// "telvanor-reminder-1111" (its .timer and .service).
std::string ReminderUnitName(int id);

// Where the timers find the game: the executable they start (the running one, never looked up
// on PATH), the database it opens and systemd's tools.
struct ReminderTimerSetup {
    std::filesystem::path executable;
    std::filesystem::path databaseFile;
    std::filesystem::path systemdRun;  // empty: not installed
    std::filesystem::path systemctl;
};

// The setup of a real run: this executable, the given database, the tools from /usr/bin.
ReminderTimerSetup SystemTimerSetup(const std::filesystem::path& databaseFile);

// What `telvanor notify --deliver` found.
enum class DeliveryOutcome { Shown, NotDue, Unknown, Failed };
struct Delivery {
    DeliveryOutcome outcome = DeliveryOutcome::Unknown;
    LocalDateTime fireTime{};  // of a reminder that is not due yet
    std::string problem;       // why it could not be shown
};

// The game's notification service on a Linux desktop. The channels and the pending reminders
// live in the database (NotificationSchedule), so they survive the game closing. A reminder is
// shown through the desktop's notification server: by the running game, which looks for due
// reminders at start and every few seconds (DeliverDue), and, while the game is closed, by a
// transient systemd user timer that runs `telvanor notify --deliver ID` at its time.
//
// Scheduling records the reminder and replaces its timer (the old one is stopped first). Only
// when neither the timer nor a notification server is there does it throw NotificationError,
// with both reasons; the reminder stays recorded for the next start. Registering a channel
// and removing shown notifications never fail on the bus: a missing bus or server only writes
// its reason to the log. A database failure is a StorageError, as everywhere.
//
// Every method locks, so the game's thread and the delivery thread may both call it.
class DesktopNotificationService final : public NotificationService {
  public:
    DesktopNotificationService(NotificationSchedule& schedule, NotificationServer& server,
                               ProcessRunner& runner, const WallClock& clock, DevelopmentLog& log,
                               ReminderTimerSetup timers);

    void RegisterChannel(const NotificationChannel& channel) override;
    void RemoveDisplayedNotifications() override;
    void Schedule(std::string_view channelId, int id, const Notification& notification) override;

    // Shows reminder `id` if it is due now and takes it off the schedule; one that is not due
    // yet, or not scheduled, is left as it is.
    Delivery DeliverIfDue(int id);
    // Shows every due reminder. A failure is written to the log when it differs from the last
    // one, so a missing server does not fill the log every few seconds.
    void DeliverDue();

  private:
    Delivery DeliverLocked(int id);
    std::optional<std::string> ReplaceTimer(int id, LocalDateTime fireTime);
    void LogOnce(const std::string& line);

    std::mutex mutex_;
    NotificationSchedule& schedule_;
    NotificationServer& server_;
    ProcessRunner& runner_;
    const WallClock& clock_;
    DevelopmentLog& log_;
    ReminderTimerSetup timers_;
    std::string lastLogged_;
    // Reminders shown by this process (id, fire time), so that one the database could not
    // take off the schedule is not shown again.
    std::set<std::pair<int, LocalDateTime>> delivered_;
};

}  // namespace telvanor
