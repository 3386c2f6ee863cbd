#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/wall_clock.h"

namespace telvanor {

// Keeps one reminder scheduled on the device: due a day after the player last paused or
// resumed the game, or three hours after the very first pause of an installation. It
// registers the game's notification channel and clears the game's shown notifications when
// it is created. There is one per run, reached through `instance`; a second one removes its
// own object as it is created and changes nothing.
class LocalNotificationManager : public Component {
  public:
    static inline LocalNotificationManager* instance = nullptr;

    static constexpr std::string_view ChannelId = "TelvanorChannel";
    static constexpr int NormalPuzzleNotificationId = 1111;

    void OnCreate() override;
    void OnPause(bool paused) override;
    ~LocalNotificationManager() override;

    // Registers the channel and clears the game's shown notifications.
    void Initialize();
    // Computes the fire time and schedules the reminder.
    void SetNormalPuzzleNotifications();
    void ScheduleNotification(const std::string& title, const std::string& body,
                              LocalDateTime deliveryTime, int notificationId);
};

}  // namespace telvanor
