/*
 * Turns pause and resume callbacks into one scheduled notification. Creation claims the shared
 * instance and registers the channel that later scheduling names, so that step has to come first.
 * Each callback then takes the platform's local time, adds a delay chosen by a stored flag, and
 * hands the result to the notification service under one fixed id.
 */
#include "services/local_notifications.h"

#include <chrono>
#include <exception>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"

namespace telvanor {

namespace {

// Used while the stored flag reads 1: a pause at 14:00 gives a reminder at 17:00, and the next
// pause or resume uses the full day.
constexpr auto FIRST_REMINDER_DELAY = std::chrono::hours(3);
constexpr auto REMINDER_DELAY = std::chrono::days(1);

}  // namespace

void LocalNotificationManager::OnCreate() {
    if (instance != nullptr && instance != this) {
        GetScene().Destroy(Object());
        // Returning here keeps a duplicate from registering the channel or clearing shown
        // notifications a second time.
        return;
    }
    instance = this;
    Initialize();
}

LocalNotificationManager::~LocalNotificationManager() {
    // A duplicate is destroyed while the first manager still serves, so only the registered one
    // may clear the pointer.
    if (instance == this) {
        instance = nullptr;
    }
}

void LocalNotificationManager::Initialize() {
    NotificationChannel channel;
    channel.id = std::string(ChannelId);
    channel.name = "Telvanor";
    channel.description = "Generic notifications.";
    NotificationService& service = GetRuntime().GetPlatform().notifications;
    service.RegisterChannel(channel);
    service.RemoveDisplayedNotifications();
}

void LocalNotificationManager::OnPause(bool /*paused*/) {
    // Pausing and resuming alike push the reminder a day on from now.
    if (instance != this) {
        return;  // a second manager waiting to be removed
    }
    // A standard exception from the store or the notification service ends as a warning in the log
    // instead of leaving the pause callback.
    try {
        SetNormalPuzzleNotifications();
    } catch (const std::exception& error) {
        GetRuntime().GetPlatform().log.Warn(std::string("Bildirim kurulamadı: ") + error.what());
    }
}

void LocalNotificationManager::SetNormalPuzzleNotifications() {
    Platform& platform = GetRuntime().GetPlatform();
    LocalDateTime fireTime = platform.clock.LocalNow();
    if (platform.preferences.GetInt(keys::INITIAL) == 1) {
        // Cleared as soon as it is read, so the short delay is chosen once.
        platform.preferences.SetInt(keys::INITIAL, 0);
        fireTime += FIRST_REMINDER_DELAY;
    } else {
        fireTime += REMINDER_DELAY;
    }
    ScheduleNotification("Hey! Come back! ", "Windows are getting dirty", fireTime,
                         NormalPuzzleNotificationId);
}

void LocalNotificationManager::ScheduleNotification(const std::string& title,
                                                    const std::string& body,
                                                    LocalDateTime deliveryTime,
                                                    int notificationId) {
    Notification notification;
    notification.title = title;
    notification.text = body;
    notification.smallIcon = "icon_small";
    notification.largeIcon = "icon_large";
    notification.fireTime = deliveryTime;
    GetRuntime().GetPlatform().notifications.Schedule(ChannelId, notificationId, notification);
}

}  // namespace telvanor
