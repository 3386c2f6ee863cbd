/*
 * Stands in for the device's service by logging calls as text and keeping channels and pending
 * notifications in maps, where a repeated id replaces the earlier entry.
 */
#include "platform/notification_service.h"

namespace telvanor {

void RecordingNotificationService::RegisterChannel(const NotificationChannel& channel) {
    calls_.push_back("registerChannel " + channel.id);
    channels_.insert_or_assign(channel.id, channel);
}

void RecordingNotificationService::RemoveDisplayedNotifications() {
    calls_.emplace_back("removeDisplayed");
}

void RecordingNotificationService::Schedule(std::string_view channelId, int id,
                                            const Notification& notification) {
    // A failure that was set takes precedence over the missing channel's message.
    std::optional<std::string> refusal = failure_;
    if (!refusal && !channels_.contains(channelId)) {
        refusal = "no channel \"" + std::string(channelId) + "\"";
    }
    // A refusal is logged before the throw and leaves pending_ alone, so an earlier notification
    // with this id stays.
    if (refusal) {
        calls_.push_back("schedule " + std::to_string(id) + " failed: " + *refusal);
        throw NotificationError(*refusal);
    }
    calls_.push_back("schedule " + std::to_string(id) + " on " + std::string(channelId) + " at " +
                     FormatLocalDateTime(notification.fireTime));
    pending_.insert_or_assign(id, ScheduledNotification{std::string(channelId), notification});
}

}  // namespace telvanor
