/*
 * Checks the stored schedule of reminders, notification channels and shown notifications. Each
 * test builds its own database file in a TempFolder, fills it through NotificationSchedule and
 * reads it back, on the same object or on a second one opened after the first is gone. The later
 * tests turn to the connection underneath: a file made with fewer schema steps, a file removed
 * while open, and a write from a second thread during an open transaction.
 */
#include "storage/notification_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

using std::chrono::hours;
using testing::TempFolder;

// Hours count from midnight of 1 March 2024, so At(15) is 15:00 that day and the hour alone
// decides which reminder is due first.
LocalDateTime At(int hour) {
    return LocalDateTime(std::chrono::sys_days(std::chrono::year(2024) / 3 / 1).time_since_epoch() +
                         hours(hour));
}

Notification Reminder(std::string title, LocalDateTime fireTime) {
    // Only the title and the fire time vary, so a whole-struct comparison with a freshly built
    // reminder also shows a fixed field lost in storage.
    Notification n;
    n.title = std::move(title);
    n.text = "Windows are getting dirty";
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.fireTime = fireTime;
    return n;
}

TEST(NotificationSchedule, KeepsOneReminderPerIdAndFindsTheDueOnes) {
    TempFolder folder;
    NotificationSchedule schedule(std::make_shared<Database>(folder / "telvanor.db"));
    schedule.Put(1111, "TelvanorChannel", Reminder("first", At(15)));
    // The same id again replaces the first reminder: two ids remain, and 1111 now fires at 18, not
    // at 15.
    schedule.Put(1111, "TelvanorChannel", Reminder("second", At(18)));
    schedule.Put(7, "TelvanorChannel", Reminder("other", At(12)));
    EXPECT_EQ(schedule.PendingCount(), 2);
    EXPECT_EQ(schedule.Pending(1111)->notification, Reminder("second", At(18)));
    EXPECT_EQ(schedule.DueAt(At(11)), std::vector<int>{});
    EXPECT_EQ(schedule.DueAt(At(12)), std::vector<int>{7});  // its very second counts
    // 7 comes before 1111 both by id and by fire time (12 before 18), so either ordering satisfies
    // this.
    EXPECT_EQ(schedule.DueAt(At(20)), (std::vector<int>{7, 1111}));
    schedule.Remove(7);
    // An id that was never put: removing it must neither throw nor disturb 1111.
    schedule.Remove(12345);
    EXPECT_EQ(schedule.DueAt(At(20)), std::vector<int>{1111});
    EXPECT_FALSE(schedule.Pending(7));
}

TEST(NotificationSchedule, KeepsEverythingAcrossARestart) {
    TempFolder folder;
    NotificationChannel channel;
    channel.id = "TelvanorChannel";
    channel.name = "Telvanor";
    channel.description = "Generic notifications.";
    channel.enablesVibration = true;
    channel.vibrationPattern = {std::chrono::milliseconds(100), std::chrono::milliseconds(250)};
    const ShownNotification shown{"bus/:1.4", 42, 1111};
    {
        NotificationSchedule schedule(std::make_shared<Database>(folder / "telvanor.db"));
        schedule.KeepChannel(channel);
        schedule.Put(1111, "TelvanorChannel", Reminder("Hey! Come back! ", At(17)));
        schedule.RecordShown(shown);
        // Differs from the shown entry only in its middle value, 43 against 42, so forgetting it
        // must compare that value too.
        schedule.RecordShown({"bus/:1.4", 43, 1111});
        schedule.ForgetShown({"bus/:1.4", 43, 1111});
    }
    NotificationSchedule schedule(std::make_shared<Database>(folder / "telvanor.db"));
    EXPECT_EQ(schedule.Channel("TelvanorChannel"), channel);
    EXPECT_FALSE(schedule.Channel("Other"));
    EXPECT_EQ(schedule.Pending(1111)->notification, Reminder("Hey! Come back! ", At(17)));
    EXPECT_EQ(schedule.Pending(1111)->channelId, "TelvanorChannel");
    EXPECT_EQ(schedule.Shown(), std::vector<ShownNotification>{shown});
}

TEST(NotificationSchedule, AFileFromBeforeTheScheduleGainsItAndKeepsTheProgress) {
    TempFolder folder;
    const auto file = folder / "telvanor.db";
    {
        // With only the first two schema steps applied, this stands for an older file; the full
        // open below has to add the rest around the stored 12.
        auto older = std::make_shared<Database>(file, Database::SchemaSteps().first(2));
        SqlitePreferenceStore(older).SetInt("currentFloor", 12);
    }
    auto database = std::make_shared<Database>(file);
    NotificationSchedule schedule(database);
    schedule.Put(1111, "TelvanorChannel", Reminder("x", At(1)));
    EXPECT_EQ(SqlitePreferenceStore(database).GetInt("currentFloor"), 12);
    EXPECT_EQ(schedule.PendingCount(), 1);
}

TEST(NotificationSchedule, AWriteToADeletedFileIsRefused) {
    TempFolder folder;
    NotificationSchedule schedule(std::make_shared<Database>(folder / "telvanor.db"));
    std::filesystem::remove(folder / "telvanor.db");
    EXPECT_THROW(schedule.Put(1111, "TelvanorChannel", Reminder("x", At(1))), StorageError);
}

// The delivery thread writes on the connection the game's thread uses; a write of it must never
// land inside a transaction the game's thread has open, to be rolled back with that one.
TEST(NotificationSchedule, AWriteFromAnotherThreadWaitsForAnOpenTransaction) {
    TempFolder folder;
    auto database = std::make_shared<Database>(folder / "telvanor.db");
    NotificationSchedule schedule(database);
    {
        auto writes = database->LockWrites();
        database->Execute("BEGIN");
        std::thread delivery(
            [&schedule] { schedule.Put(1111, "TelvanorChannel", Reminder("kept", At(15))); });
        // Time for an unguarded write to run inside the transaction; the outcome is checked
        // below, not the time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        database->Execute("ROLLBACK");
        // Must follow the rollback and precede the join. Unlocked earlier, the other thread's Put
        // could enter the transaction; joined while the lock is held, both threads would wait
        // forever.
        writes.unlock();
        delivery.join();
    }
    ASSERT_TRUE(schedule.Pending(1111));
    EXPECT_EQ(schedule.Pending(1111)->notification.title, "kept");
}

}  // namespace
}  // namespace telvanor
