#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "analytics/service_clients.h"
#include "delivery/analytics_sender.h"
#include "delivery/desktop_notifications.h"
#include "delivery/process_runner.h"
#include "delivery/reminder_poller.h"
#include "delivery/session_bus_notifications.h"
#include "platform/development_log.h"
#include "platform/wall_clock.h"
#include "storage/analytics_outbox.h"
#include "storage/database.h"
#include "storage/notification_schedule.h"
#include "storage/sqlite_preference_store.h"

namespace telvanor {

// How a windowed run reaches the world outside the game.
struct DesktopServiceOptions {
    std::filesystem::path databaseFile;
    std::string collectorAddress;  // empty: the events wait in the outbox
    // How often the running game looks for due reminders.
    std::chrono::milliseconds deliveryInterval{5000};
};

// The service clients of a windowed run, on the one database the game holds: the preference
// store, the analytics outbox behind the three service clients with its background sender
// (when a collector is set), and the desktop notification service with its delivery while the
// game runs, whose systemd work runs on a thread of its own. Opening throws StorageError when
// the database is refused. Close (or destruction) stops the delivery and gives the sender and
// the reminder's timer one bounded wait (CLOSE_WAIT) together; what is not sent stays in the
// outbox, and a timer not set by then is set at the next run.
class DesktopServices {
  public:
    static constexpr std::chrono::milliseconds CLOSE_WAIT{2000};

    DesktopServices(const DesktopServiceOptions& options, std::ostream& err);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    SqlitePreferenceStore& Preferences() { return preferences_; }
    OutboxAnalyticsClient& Analytics() { return analytics_; }
    OutboxAttributionClient& Attribution() { return attribution_; }
    OutboxSocialClient& Social() { return social_; }
    DesktopNotificationService& Notifications() { return notifications_; }

    // Clears the reminders already due (the player is back) and starts showing those that
    // fall due from now on, every delivery interval until Close. Called once the game's
    // notification manager has cleared what was shown before.
    void StartDelivery();
    // The game was paused (minimised, left): the sender posts what waits now.
    void Paused();
    void Close();

  private:
    DesktopServiceOptions options_;
    SystemWallClock clock_;
    StreamDevelopmentLog log_;
    std::shared_ptr<Database> database_;
    SqlitePreferenceStore preferences_;
    AnalyticsOutbox outbox_;
    OutboxAnalyticsClient analytics_{outbox_};
    OutboxAttributionClient attribution_{outbox_};
    OutboxSocialClient social_{outbox_};
    std::unique_ptr<AnalyticsSender> sender_;
    NotificationSchedule schedule_;
    SessionBusNotificationServer server_;
    SpawnProcessRunner runner_;
    DesktopNotificationService notifications_;
    std::unique_ptr<ReminderPoller> poller_;
};

}  // namespace telvanor
