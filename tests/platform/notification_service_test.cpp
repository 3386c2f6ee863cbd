/*
 * Exercises a notification service that records what it is asked to do. Scheduling fills Pending,
 * a map from id to notification, and the calls also leave lines of text in Calls. The fixture
 * registers the channel before each test, because Schedule refuses an unknown one. Failures are
 * switched on and off by the test and arrive as a NotificationError.
 */
#include "platform/notification_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace telvanor {
namespace {

using namespace std::chrono;

constexpr int REMINDER_ID = 1111;

// A service with the game's channel registered, and two fire times a day apart.
class RecordingNotificationServiceTest : public testing::Test {
  protected:
    // This registration is also recorded, so the expected list of calls starts with it.
    RecordingNotificationServiceTest() {
        service.RegisterChannel(
            {.id = "TelvanorChannel", .name = "Telvanor", .description = "Generic notifications."});
    }

    static Notification Reminder(LocalDateTime fireTime) {
        return {.title = "Hey! Come back! ",
                .text = "Windows are getting dirty",
                .smallIcon = "icon_small",
                .largeIcon = "icon_large",
                .fireTime = fireTime};
    }

    RecordingNotificationService service;
    // A local time without a zone, so the recorded text reads 15:00 on a machine in any zone.
    const LocalDateTime firstFire = local_days{year{2024} / 3 / 1} + hours{15};
    // Computed from firstFire, so it must stay declared after it.
    const LocalDateTime secondFire = firstFire + days{1};
};

TEST_F(RecordingNotificationServiceTest, SchedulingUnderAPendingIdReplacesIt) {
    service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(firstFire));
    service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(secondFire));
    // Another id is left alone by the replacement: three calls leave two entries.
    service.Schedule("TelvanorChannel", 7, Reminder(firstFire));

    ASSERT_EQ(service.Pending().size(), 2u);
    EXPECT_EQ(service.Pending().at(REMINDER_ID),
              (ScheduledNotification{"TelvanorChannel", Reminder(secondFire)}));
    EXPECT_EQ(service.Pending().at(7).notification.fireTime, firstFire);
}

TEST_F(RecordingNotificationServiceTest, AFailureThrowsAndKeepsWhatWasPending) {
    service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(firstFire));
    service.FailSchedulingWith("service unavailable");
    // EXPECT_THROW would check only the type; the catch also compares the message.
    try {
        service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(secondFire));
        // FAIL ends the test here, so a Schedule that returns normally cannot pass unnoticed.
        FAIL() << "scheduling should have failed";
    } catch (const NotificationError& error) {
        EXPECT_STREQ(error.what(), "service unavailable");
    }
    // The failed call would have moved the reminder by a day; the first time must still stand.
    EXPECT_EQ(service.Pending().at(REMINDER_ID).notification.fireTime, firstFire);

    service.StopFailing();
    service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(secondFire));
    EXPECT_EQ(service.Pending().at(REMINDER_ID).notification.fireTime, secondFire);

    // A failed call is recorded too, with its reason in place of the channel and time, so the
    // three Schedule calls give three lines.
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{
                                   "registerChannel TelvanorChannel",
                                   "schedule 1111 on TelvanorChannel at 2024-03-01 15:00:00",
                                   "schedule 1111 failed: service unavailable",
                                   "schedule 1111 on TelvanorChannel at 2024-03-02 15:00:00",
                               }));
}

// A misspelt channel id is a fault the device would not show at once; the fake refuses it.
TEST_F(RecordingNotificationServiceTest, RefusesAChannelThatWasNeverRegistered) {
    // The id is one "n" short of the registered one; correcting the spelling would defeat the
    // test.
    EXPECT_THROW(service.Schedule("TelvanorChanel", REMINDER_ID, Reminder(firstFire)),
                 NotificationError);
    EXPECT_TRUE(service.Pending().empty());
}

TEST_F(RecordingNotificationServiceTest, RemovingShownNotificationsLeavesPendingOnes) {
    service.Schedule("TelvanorChannel", REMINDER_ID, Reminder(firstFire));
    service.RemoveDisplayedNotifications();
    // Removing what is already shown must not cancel a reminder that has yet to fire.
    EXPECT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Calls().back(), "removeDisplayed");
}

}  // namespace
}  // namespace telvanor
