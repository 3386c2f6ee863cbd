#pragma once

#include <map>
#include <string>

#include "platform/notification_service.h"

namespace telvanor {

// The browser's notification service. A page cannot schedule a notification for later
// without a push server, so scheduling is refused with the reason, which the game's
// notification manager writes to the development log ("Bildirim kurulamadı: ..."); channels
// are kept, and there is nothing shown to remove.
class WebNotificationService final : public NotificationService {
  public:
    static constexpr const char* REFUSAL =
        "a browser page cannot schedule a notification for later without a push server";

    void RegisterChannel(const NotificationChannel& channel) override {
        channels_.insert_or_assign(channel.id, channel);
    }
    void RemoveDisplayedNotifications() override {}
    void Schedule(std::string_view /*channelId*/, int /*id*/,
                  const Notification& /*notification*/) override {
        throw NotificationError(REFUSAL);
    }

  private:
    std::map<std::string, NotificationChannel, std::less<>> channels_;
};

}  // namespace telvanor
