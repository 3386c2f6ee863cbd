/*
 * Checks how the notification manager sets up its channel and schedules the reminder that calls
 * the player back. The fixture creates one manager on a recording platform and runs a frame; the
 * tests then pause and resume the runtime, move the device clock by hand and read the pending
 * reminder. The stored "initial" value links the steps: it selects the short first delay and is
 * cleared once that has been used. The manager's static instance is shared state, which is why a
 * second manager is also tried.
 */
#include "services/local_notifications.h"

#include <gtest/gtest.h>

#include "host/recording_platform.h"
#include "platform/runtime.h"
#include "scene/flag_reset.h"

namespace telvanor {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

class LocalNotificationsTest : public ::testing::Test {
  protected:
    RecordingPlatform device;
    Runtime runtime;
    LocalNotificationManager* manager = nullptr;

    void SetUp() override {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        // With 1 stored here the first reminder comes after three hours; the first pause sets it
        // to 0, and later ones come after a day.
        device.preferences.SetInt("initial", 1);
        manager =
            &runtime.GetScene().Create("notifications").AddComponent<LocalNotificationManager>();
        runtime.RunFrame(0.0);
    }
    void TearDown() override { ResetSharedFlags(); }

    // Looks up the reminder by its fixed id, 1111. The call to at() throws when none is pending,
    // so a missing reminder fails the test instead of giving a default time.
    LocalDateTime DueAt() const {
        return device.notifications.Pending().at(1111).notification.fireTime;
    }
};

TEST_F(LocalNotificationsTest, CreationRegistersTheChannelAndClearsShownNotifications) {
    EXPECT_EQ(LocalNotificationManager::instance, manager);
    const NotificationChannel& channel = device.notifications.Channels().at("TelvanorChannel");
    EXPECT_EQ(channel.name, "Telvanor");
    EXPECT_EQ(channel.description, "Generic notifications.");
    EXPECT_EQ(channel.importance, 3);
    EXPECT_FALSE(channel.bypassesDoNotDisturb || channel.showsBadge || channel.enablesLights ||
                 channel.enablesVibration);
    EXPECT_EQ(channel.lockScreenVisibility, 0);
    EXPECT_TRUE(channel.vibrationPattern.empty());
    EXPECT_EQ(device.notifications.Calls().size(), 2u);  // register, then clear
    EXPECT_TRUE(device.notifications.Pending().empty());
}

TEST_F(LocalNotificationsTest, FirstPauseRemindsInThreeHoursLaterOnesInADay) {
    const LocalDateTime start = device.clock.LocalNow();
    runtime.SetPaused(true);
    EXPECT_EQ(DueAt(), start + hours(3));
    EXPECT_EQ(device.preferences.GetInt("initial"), 0);
    const Notification& n = device.notifications.Pending().at(1111).notification;
    EXPECT_EQ(n.title, "Hey! Come back! ");
    EXPECT_EQ(n.text, "Windows are getting dirty");
    EXPECT_EQ(n.smallIcon, "icon_small");
    EXPECT_EQ(n.largeIcon, "icon_large");
    EXPECT_EQ(device.notifications.Pending().at(1111).channelId, "TelvanorChannel");

    device.clock.Advance(minutes(40));
    runtime.SetPaused(false);  // resuming reschedules the same way
    // The day counts from the moment of resuming, 40 minutes after the start, not from the earlier
    // pause.
    EXPECT_EQ(DueAt(), start + minutes(40) + days(1));
    device.clock.Advance(hours(5));
    runtime.SetPaused(true);
    EXPECT_EQ(DueAt(), start + minutes(40) + hours(5) + days(1));
    // Scheduling three times under one id leaves a single entry, as a new reminder replaces the
    // old one.
    EXPECT_EQ(device.notifications.Pending().size(), 1u);  // always the one reminder
}

TEST_F(LocalNotificationsTest, AFailedSchedulingIsLoggedAndTheGameGoesOn) {
    device.notifications.FailSchedulingWith("service unavailable");
    runtime.SetPaused(true);
    ASSERT_FALSE(device.log.Lines().empty());
    EXPECT_EQ(device.log.Lines().back(), "Bildirim kurulamadı: service unavailable");
    EXPECT_TRUE(device.notifications.Pending().empty());
    // The first, three-hour reminder is spent even though it failed.
    EXPECT_EQ(device.preferences.GetInt("initial"), 0);
    // The manager must recover without being created again; the next reminder uses the one-day
    // delay, as the failed attempt used up the short one.
    device.notifications.StopFailing();
    runtime.SetPaused(false);
    EXPECT_EQ(DueAt(), device.clock.LocalNow() + days(1));
}

TEST_F(LocalNotificationsTest, ASecondManagerRemovesItselfAndTouchesNothing) {
    runtime.SetPaused(true);
    const auto callsBefore = device.notifications.Calls().size();
    const LocalDateTime due = DueAt();
    // The same object name as the first manager's, so the name cannot tell the two apart; the
    // count after the next frame does.
    GameObject& second = runtime.GetScene().Create("notifications");
    second.AddComponent<LocalNotificationManager>();
    EXPECT_EQ(LocalNotificationManager::instance, manager);
    // An unchanged count shows that the second manager neither registered the channel again nor
    // cleared the notifications.
    EXPECT_EQ(device.notifications.Calls().size(), callsBefore);
    runtime.RunFrame(1.0);
    EXPECT_EQ(runtime.GetScene().FindAllWithTag("Untagged").size(), 1u);
    EXPECT_EQ(DueAt(), due);
}

}  // namespace
}  // namespace telvanor
