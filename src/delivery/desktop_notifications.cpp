#include "delivery/desktop_notifications.h"

#include <exception>
#include <utility>
#include <vector>

namespace telvanor {

namespace {

std::string FirstLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    return std::string(text.substr(0, end));
}

}  // namespace

std::string ReminderUnitName(int id) {
    return "telvanor-reminder-" + std::to_string(id);
}

ReminderTimerSetup SystemTimerSetup(const std::filesystem::path& databaseFile) {
    std::error_code ignored;
    std::filesystem::path database = std::filesystem::absolute(databaseFile, ignored);
    return {CurrentExecutable(), database.empty() ? databaseFile : database,
            FindSystemProgram("systemd-run"), FindSystemProgram("systemctl")};
}

DesktopNotificationService::DesktopNotificationService(NotificationSchedule& schedule,
                                                       NotificationServer& server,
                                                       ProcessRunner& runner,
                                                       const WallClock& clock, DevelopmentLog& log,
                                                       ReminderTimerSetup timers)
    : schedule_(schedule),
      server_(server),
      runner_(runner),
      clock_(clock),
      log_(log),
      timers_(std::move(timers)) {}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    const std::lock_guard lock(mutex_);
    // The desktop's notification servers have no channels: the channel is kept for the name
    // and urgency its notifications are shown with.
    schedule_.KeepChannel(channel);
}

void DesktopNotificationService::RemoveDisplayedNotifications() {
    const std::lock_guard lock(mutex_);
    for (const ShownNotification& shown : schedule_.Shown()) {
        try {
            server_.Close(shown);
        } catch (const NotificationError& error) {
            // Kept for the next start; nothing can be shown without the bus either.
            LogOnce(std::string("notifications: cannot close the shown reminders: ") +
                    error.what());
            return;
        }
        schedule_.ForgetShown(shown);
    }
}

void DesktopNotificationService::Schedule(std::string_view channelId, int id,
                                          const Notification& notification) {
    const std::lock_guard lock(mutex_);
    if (!schedule_.Channel(channelId)) {
        throw NotificationError("no channel \"" + std::string(channelId) + "\"");
    }
    schedule_.Put(id, channelId, notification);
    const std::optional<std::string> timerProblem = ReplaceTimer(id, notification.fireTime);
    if (!timerProblem) {
        return;
    }
    try {
        server_.Check();
    } catch (const NotificationError& error) {
        throw NotificationError("no systemd user timer to show it while the game is closed (" +
                                *timerProblem + ") and no notification server to show it (" +
                                error.what() + ")");
    }
    LogOnce("notifications: reminder " + std::to_string(id) +
            " shows only while the game runs: no systemd user timer (" + *timerProblem + ")");
}

std::optional<std::string> DesktopNotificationService::ReplaceTimer(int id,
                                                                    LocalDateTime fireTime) {
    if (timers_.systemdRun.empty()) {
        return "systemd-run is not installed";
    }
    if (timers_.executable.empty()) {
        return "the game's own executable cannot be found";
    }
    const std::string unit = ReminderUnitName(id);
    const std::string idText = std::to_string(id);
    if (!timers_.systemctl.empty()) {
        // The old timer, if there is one; none at all is fine, so the answer is not needed.
        runner_.Run({timers_.systemctl.string(), "--user", "--quiet", "stop", unit + ".timer",
                     unit + ".service"});
    }
    const ProcessResult result = runner_.Run({
        timers_.systemdRun.string(),
        "--user",
        "--quiet",
        "--collect",
        "--unit=" + unit,
        "--description=Telvanor reminder " + idText,
        "--on-calendar=" + FormatLocalDateTime(fireTime),
        "--timer-property=AccuracySec=1s",
        "--",
        timers_.executable.string(),
        "notify",
        "--deliver",
        idText,
        "--database",
        timers_.databaseFile.string(),
    });
    if (result.Succeeded()) {
        return std::nullopt;
    }
    if (!result.started) {
        return result.problem;
    }
    const std::string said = FirstLine(result.output);
    if (!result.problem.empty()) {
        return "systemd-run: " + result.problem;
    }
    return "systemd-run exited with status " + std::to_string(result.exitStatus) +
           (said.empty() ? std::string() : ": " + said);
}

Delivery DesktopNotificationService::DeliverIfDue(int id) {
    const std::lock_guard lock(mutex_);
    return DeliverLocked(id);
}

Delivery DesktopNotificationService::DeliverLocked(int id) {
    const std::optional<ScheduledNotification> pending = schedule_.Pending(id);
    if (!pending) {
        return {DeliveryOutcome::Unknown, {}, {}};
    }
    const LocalDateTime fireTime = pending->notification.fireTime;
    if (fireTime > clock_.LocalNow()) {
        return {DeliveryOutcome::NotDue, fireTime, {}};
    }
    const std::pair<int, LocalDateTime> key{id, fireTime};
    if (delivered_.contains(key)) {
        return {DeliveryOutcome::Shown, fireTime, {}};  // shown, but the schedule kept it
    }
    NotificationChannel channel;
    if (std::optional<NotificationChannel> kept = schedule_.Channel(pending->channelId)) {
        channel = std::move(*kept);
    } else {
        channel.id = pending->channelId;
        channel.name = pending->channelId;
    }
    ShownNotification shown;
    try {
        shown = server_.Show(channel, pending->notification, id);
    } catch (const NotificationError& error) {
        return {DeliveryOutcome::Failed, fireTime, error.what()};
    }
    // Remembered first: should the database refuse the writes below, the reminder must still
    // not show again every few seconds.
    delivered_.insert(key);
    schedule_.RecordShown(shown);
    schedule_.Remove(id);
    return {DeliveryOutcome::Shown, fireTime, {}};
}

void DesktopNotificationService::DeliverDue() {
    const std::lock_guard lock(mutex_);
    try {
        for (int id : schedule_.DueAt(clock_.LocalNow())) {
            const Delivery delivery = DeliverLocked(id);
            if (delivery.outcome == DeliveryOutcome::Failed) {
                LogOnce("notifications: cannot show reminder " + std::to_string(id) + ": " +
                        delivery.problem);
                return;  // the others would fail the same way
            }
        }
    } catch (const std::exception& error) {
        LogOnce(std::string("notifications: cannot deliver the due reminders: ") + error.what());
    }
}

void DesktopNotificationService::LogOnce(const std::string& line) {
    if (line != lastLogged_) {
        log_.Warn(line);
        lastLogged_ = line;
    }
}

}  // namespace telvanor
