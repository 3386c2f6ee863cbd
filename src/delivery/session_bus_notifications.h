#pragma once

#include <chrono>

#include "delivery/desktop_notifications.h"

namespace telvanor {

// The desktop's notification server on the session bus (org.freedesktop.Notifications, the
// freedesktop notifications interface), through sd-bus. Each call connects afresh, so the
// object holds nothing between calls and may be used from any thread; every call is bounded by
// `timeout`. A notification is remembered by the bus's id and the server's unique name, both of
// which change when the session or the server restarts, so a later Close never reaches a
// notification of another program that happens to carry the same number.
class SessionBusNotificationServer final : public NotificationServer {
  public:
    explicit SessionBusNotificationServer(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
        : timeout_(timeout) {}

    ShownNotification Show(const NotificationChannel& channel, const Notification& notification,
                           int id) override;
    void Close(const ShownNotification& shown) override;
    void Check() override;

  private:
    std::chrono::milliseconds timeout_;
};

}  // namespace telvanor
