#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/wall_clock.h"

namespace telvanor {

// A channel of the device's notification service: the group under which the player sees and
// can silence the app's notifications.
struct NotificationChannel {
    static constexpr int DEFAULT_IMPORTANCE = 3;  // the service's default level

    std::string id{};
    std::string name{};
    std::string description{};
    int importance = DEFAULT_IMPORTANCE;
    bool bypassesDoNotDisturb = false;
    bool showsBadge = false;
    bool enablesLights = false;
    bool enablesVibration = false;
    int lockScreenVisibility = 0;
    std::vector<std::chrono::milliseconds> vibrationPattern{};  // empty: none

    bool operator==(const NotificationChannel&) const = default;
};

// A notification to be shown at a local date and time. Everything the game does not set
// (auto-cancel, repeating, grouping, extra data) stays at the service's defaults: off, none.
struct Notification {
    std::string title{};
    std::string text{};
    std::string smallIcon{};  // names of the app's image resources
    std::string largeIcon{};
    LocalDateTime fireTime{};

    bool operator==(const Notification&) const = default;
};

// The service refused an operation; what() says why.
class NotificationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The device's local notification service, which shows scheduled notifications at their time,
// also while the game is closed.
class NotificationService {
  public:
    virtual ~NotificationService() = default;

    // Creates the channel, or updates the one with the same id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Removes this app's notifications that the device shows now; pending ones stay scheduled.
    virtual void RemoveDisplayedNotifications() = 0;
    // Schedules the notification on the channel under `id`, replacing a pending one with that
    // id. Throws NotificationError when the service refuses.
    virtual void Schedule(std::string_view channelId, int id, const Notification& notification) = 0;
};

// A notification that is waiting for its time.
struct ScheduledNotification {
    std::string channelId{};
    Notification notification{};

    bool operator==(const ScheduledNotification&) const = default;
};

// A notification service for tests and headless runs: shows nothing, keeps the channels and the
// pending notifications as the device would, and records every call in order. Scheduling fails
// on a channel that was never registered, and on every call while a failure is set.
class RecordingNotificationService final : public NotificationService {
  public:
    void RegisterChannel(const NotificationChannel& channel) override;
    void RemoveDisplayedNotifications() override;
    void Schedule(std::string_view channelId, int id, const Notification& notification) override;

    // Makes every later Schedule throw NotificationError(message) and change nothing.
    void FailSchedulingWith(std::string message) { failure_ = std::move(message); }
    void StopFailing() { failure_.reset(); }

    // One line per call, accepted or not: "registerChannel TelvanorChannel",
    // "removeDisplayed", "schedule 1111 on TelvanorChannel at 2024-05-01 15:00:00",
    // "schedule 1111 failed: <message>".
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::map<std::string, NotificationChannel, std::less<>>& Channels() const {
        return channels_;
    }
    // Pending notifications by id.
    const std::map<int, ScheduledNotification>& Pending() const { return pending_; }

  private:
    std::vector<std::string> calls_;
    std::map<std::string, NotificationChannel, std::less<>> channels_;
    std::map<int, ScheduledNotification> pending_;
    std::optional<std::string> failure_;
};

}  // namespace telvanor
