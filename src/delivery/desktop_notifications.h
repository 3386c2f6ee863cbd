#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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
// on PATH), the database it opens, the folder their unit files go to and systemd's tool.
struct ReminderTimerSetup {
    std::filesystem::path executable;
    std::filesystem::path databaseFile;
    std::filesystem::path unitFolder;  // the user's systemd folder; empty: there is none
    std::filesystem::path systemctl;   // empty: not installed
};

// The setup of a real run: this executable, the given database, the user's systemd folder
// ($XDG_CONFIG_HOME/systemd/user, else ~/.config/systemd/user), systemctl from /usr/bin.
ReminderTimerSetup SystemTimerSetup(const std::filesystem::path& databaseFile);

// One argument of a unit's command line as systemd reads it back unchanged: in double quotes,
// with `\` and `"` escaped by a backslash, `$` doubled (no variable is expanded) and `%`
// doubled (no specifier is expanded); control characters and bytes past ASCII as \xNN.
std::string QuoteUnitArgument(std::string_view argument);

// The program of a unit's command line, quoted the same way except for `$`, which systemd
// never expands in the program's path and so stays single. Nothing when systemd refuses the
// path whatever the quoting: a quote, an apostrophe, a backslash or a control character in it,
// or a path that is not absolute.
std::optional<std::string> QuoteUnitProgram(std::string_view path);

// The contents of the unit files of reminder `id`: the service runs `notify --deliver ID
// --database FILE` (nothing when the game's own path cannot be a unit's program); the timer
// starts it at `fireTime` (local time, to the second), catches up at the next login when the
// time passed while the user manager was not running, and is enabled by timers.target so
// that it comes back after a reboot. Both do nothing once `executable` is gone or is no longer
// executable (ConditionFileIsExecutable=): a removed game's timer does not fire.
std::optional<std::string> ReminderServiceUnit(int id, const ReminderTimerSetup& timers);
std::string ReminderTimerUnit(int id, LocalDateTime fireTime,
                              const std::filesystem::path& executable);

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
// reminders every few seconds (DeliverDue), and, while the game is closed, by a persistent
// systemd user timer (unit files in the user's systemd folder, enabled) that runs `telvanor
// notify --deliver ID` at its time, or at the next login when the machine was off then.
//
// Scheduling records the reminder and replaces its timer (the old one is stopped first). Only
// when neither the timer nor a notification server is there does it throw NotificationError,
// with both reasons; the reminder stays recorded for the next start. A shown or cleared
// reminder's timer is disabled and its files removed. Registering a channel and removing
// shown notifications never fail on the bus: a missing bus or server only writes its reason
// to the log. A database failure is a StorageError, as everywhere.
//
// Every method locks, so the game's thread and the delivery thread may both call it.
//
// The game's run hands the systemd work to a thread of its own (StartTimerThread), so that no
// frame waits on systemctl: then Schedule records the reminder and returns, and the timer is
// set behind it; a reminder whose time has not changed since its timer was set is not set
// again.
class DesktopNotificationService final : public NotificationService {
  public:
    DesktopNotificationService(NotificationSchedule& schedule, NotificationServer& server,
                               ProcessRunner& runner, const WallClock& clock, DevelopmentLog& log,
                               ReminderTimerSetup timers);
    ~DesktopNotificationService() override;
    DesktopNotificationService(const DesktopNotificationService&) = delete;
    DesktopNotificationService& operator=(const DesktopNotificationService&) = delete;

    // From now on the timers' unit files and systemctl are the work of a thread of this
    // service: Schedule, the deliveries and RemoveForeignTimers only hand it over, the latest
    // wish for a reminder's timer replacing one not carried out yet, and never wait for it. A
    // timer that cannot be set, with no notification server either, is then written to the
    // log instead of thrown. Without the thread (`telvanor notify`) the work is done in the call.
    void StartTimerThread();
    // The thread carries out what it was handed and ends, by `deadline` at the latest: then the
    // systemctl that runs is stopped and what waits is dropped (the reminder stays on the
    // schedule; its timer is set at the next run's pause).
    void StopTimerThread(std::chrono::steady_clock::time_point deadline);

    void RegisterChannel(const NotificationChannel& channel) override;
    void RemoveDisplayedNotifications() override;
    void Schedule(std::string_view channelId, int id, const Notification& notification) override;

    // Shows reminder `id` if it is due now and takes it off the schedule; one that is not due
    // yet, or not scheduled, is left as it is.
    Delivery DeliverIfDue(int id);
    // Shows every due reminder. A failure is written to the log when it differs from the last
    // one, so a missing server does not fill the log every few seconds.
    void DeliverDue();
    // Takes every reminder due now off the schedule, with its timer, without showing it: the
    // game is starting, so the player it was to call back is already here.
    void ClearDue();
    // The game is starting: every reminder unit this game wrote (its mark on the first line)
    // that starts a game at another path (an older install, a build) is set again to start this
    // one when the reminder is on this schedule, and removed otherwise.
    void RemoveForeignTimers();

  private:
    // Hands the reminder's timer to the thread: the time it is to have, or nothing to take it
    // away. False without the thread.
    bool HandOver(int id, std::optional<LocalDateTime> fireTime);
    void RunTimers();
    // The timer of reminder `id` at `fireTime` now (on the thread, or in the call); why it
    // could not be set, or nothing.
    std::optional<std::string> SetTimerNow(int id, LocalDateTime fireTime);
    void RemoveTimerNow(int id);
    void RemoveForeignTimersNow();
    // Says a timer that could not be set: the reminder shows only while the game runs, or,
    // with no notification server either, not at all (thrown when `raise`, else logged).
    void SayTimerProblem(int id, const std::string& timerProblem, bool raise);
    // Shows reminder `id` if it is due (deliveryMutex_ held): the schedule is read and written
    // under mutex_, but the server is asked without it.
    Delivery Deliver(int id);
    std::optional<std::string> ReplaceTimer(int id, LocalDateTime fireTime);
    std::optional<std::string> WriteTimer(int id, const std::string& service,
                                          LocalDateTime fireTime);
    void RemoveTimer(int id);
    // Removes the folders WriteTimer made that are empty again.
    void RemoveMadeFolders();
    // Runs `systemctl --user --quiet ARGUMENTS...`; says why it failed, or nothing.
    std::optional<std::string> Systemctl(std::vector<std::string> arguments);
    void LogOnce(const std::string& line);

    std::mutex deliveryMutex_;  // one delivery at a time, so none is shown twice
    std::mutex mutex_;          // the schedule and delivered_
    std::mutex serverMutex_;    // the notification server: one call at a time
    std::mutex timerMutex_;     // the unit files, madeFolders_ and systemctl: one at a time
    std::mutex logMutex_;       // lastLogged_
    NotificationSchedule& schedule_;
    NotificationServer& server_;
    ProcessRunner& runner_;
    const WallClock& clock_;
    DevelopmentLog& log_;
    ReminderTimerSetup timers_;
    std::string lastLogged_;
    std::vector<std::filesystem::path> madeFolders_;  // deepest first
    // Reminders shown by this process (id, fire time), so that one the database could not
    // take off the schedule is not shown again.
    std::set<std::pair<int, LocalDateTime>> delivered_;

    // The timer thread's work, under jobsMutex_.
    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    std::map<int, std::optional<LocalDateTime>> jobs_;  // reminder -> its timer's time, or none
    std::map<int, LocalDateTime> timersSet_;            // the timers set, at their times
    bool foreignCheck_ = false;                         // RemoveForeignTimers waits
    bool threaded_ = false;
    bool working_ = false;
    std::optional<int> busyWith_;  // the reminder whose timer the thread is setting now
    bool stopping_ = false;
    bool abandoning_ = false;
    std::thread thread_;
};

}  // namespace telvanor
