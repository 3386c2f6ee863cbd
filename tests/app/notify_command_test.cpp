/*
 * Checks what delivering one stored reminder does to the store, the notification server and the
 * timer's unit files. The fixture fills a scratch database and writes the unit files, then most
 * steps call DeliverReminder with a fake server, a fake process runner and a clock that moves only
 * when told. The last two tests go through RunCli with command-line words instead, and so pass
 * none of those fakes. The tests read results from the exit status, the two streams, the fakes'
 * records and the files on disk.
 */
#include "app/notify_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "delivery/notification_fakes.h"
#include "storage/notification_schedule.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

using std::chrono::hours;
using testing::FakeNotificationServer;
using testing::FakeProcessRunner;
using testing::TempFolder;

// `telvanor notify --deliver` on a database in a scratch folder that holds reminder 1111, due
// at 17:00 on 2024-03-01 (local time, as the clock below shows it).
class NotifyCommandTest : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse: file needs folder, timers needs
    // both, and the scratch folder goes last.
    TempFolder folder;
    std::filesystem::path file = folder / "telvanor.db";
    FakeNotificationServer server;
    FakeProcessRunner runner;
    ReminderTimerSetup timers{"/opt/telvanor/bin/telvanor", file, folder / "systemd",
                              "/usr/bin/systemctl"};
    FixedWallClock clock{UtcTime{std::chrono::seconds{1709294400}}, hours(2)};  // 14:00 local
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        // The schedule is local to SetUp, so its hold on the database ends here and a later
        // Deliver does not find the file in use.
        NotificationSchedule schedule(std::make_shared<Database>(file));
        NotificationChannel channel;
        channel.id = "TelvanorChannel";
        channel.name = "Telvanor";
        schedule.KeepChannel(channel);
        Notification reminder;
        reminder.title = "Hey! Come back! ";
        reminder.text = "Windows are getting dirty";
        // Local time, not UTC: 14:00 plus three hours gives the 17:00 that the "not due" message
        // prints.
        reminder.fireTime = clock.LocalNow() + hours(3);
        schedule.Put(1111, "TelvanorChannel", reminder);
        // Its timer's unit files, as the game wrote them.
        std::filesystem::create_directories(timers.unitFolder);
        std::ofstream(timers.unitFolder / "telvanor-reminder-1111.timer")
            << ReminderTimerUnit(1111, reminder.fireTime, timers.executable);
        std::ofstream(timers.unitFolder / "telvanor-reminder-1111.service")
            << ReminderServiceUnit(1111, timers).value();
        runner.unitFolder = timers.unitFolder;
    }
    // True while either file remains, so a false result proves that both are gone.
    bool UnitFilesThere() const {
        return std::filesystem::exists(timers.unitFolder / "telvanor-reminder-1111.timer") ||
               std::filesystem::exists(timers.unitFolder / "telvanor-reminder-1111.service");
    }

    // Both streams keep their text between calls, so a test clears them or looks only at the end.
    int Deliver(int id) {
        return DeliverReminder(id, file, server, runner, timers, clock, out, err);
    }
    // Opens the file afresh for each count, so it sees what was really stored, and lets it go
    // again at once.
    std::int64_t Pending() {
        return NotificationSchedule(std::make_shared<Database>(file)).PendingCount();
    }
};

TEST_F(NotifyCommandTest, ShowsADueReminderOnceAndLeavesOthersAlone) {
    EXPECT_EQ(Deliver(1111), 0);
    EXPECT_EQ(out.str(), "telvanor notify: reminder 1111 is not due until 2024-03-01 17:00:00\n");
    EXPECT_EQ(Deliver(5), 0);
    EXPECT_TRUE(out.str().ends_with("telvanor notify: no reminder 5 is scheduled\n"));
    EXPECT_TRUE(server.ShownSoFar().empty());
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_TRUE(UnitFilesThere());

    // The clock now reads exactly 17:00, so a reminder counts as due at its fire time and not only
    // after it.
    clock.Advance(hours(3));
    out.str("");
    EXPECT_EQ(Deliver(1111), 0);
    EXPECT_EQ(out.str(), "telvanor notify: showed reminder 1111\n");
    // Stops the test when nothing was shown, as the next line reads element 0.
    ASSERT_EQ(server.ShownSoFar().size(), 1u);
    EXPECT_EQ(server.ShownSoFar()[0].title, "Hey! Come back! ");
    EXPECT_EQ(Pending(), 0);
    // Its timer is disabled and its files go.
    EXPECT_EQ(runner.runs, (std::vector<std::vector<std::string>>{
                               {"/usr/bin/systemctl", "--user", "--quiet", "disable", "--now",
                                "telvanor-reminder-1111.timer"},
                               {"/usr/bin/systemctl", "--user", "--quiet", "daemon-reload"}}));
    EXPECT_FALSE(UnitFilesThere());
    out.str("");
    EXPECT_EQ(Deliver(1111), 0);  // a second firing of the timer
    EXPECT_EQ(out.str(), "telvanor notify: no reminder 1111 is scheduled\n");
    EXPECT_EQ(server.ShownSoFar().size(), 1u);
    EXPECT_EQ(err.str(), "");
}

TEST_F(NotifyCommandTest, WithoutAServerTheReminderStaysScheduled) {
    clock.Advance(hours(4));
    server.FailWith("no session bus (No medium found)");
    EXPECT_EQ(Deliver(1111), 1);
    EXPECT_EQ(out.str(), "");
    // The server's own error text is set in parentheses, hence the two closing ones in a row.
    EXPECT_EQ(err.str(),
              "telvanor notify: cannot show reminder 1111 (no session bus (No medium found)); it "
              "stays scheduled until the game next starts\n");
    // A failed showing removes neither the stored reminder nor its timer files, so it is not lost.
    EXPECT_EQ(Pending(), 1);
    EXPECT_TRUE(UnitFilesThere());
}

TEST_F(NotifyCommandTest, WhileTheGameRunsItLeavesTheReminderToTheGame) {
    clock.Advance(hours(4));
    // Held until the test ends, which is what makes the command see a running game.
    const auto held = std::make_shared<Database>(file);  // the running game
    // Taken after the database is opened, so that files made by the opening are not blamed on the
    // command.
    const auto before = testing::Snapshot(folder.Path());
    std::vector<std::string_view> args = {"notify", "--deliver", "1111", "--database",
                                          file.c_str()};
    EXPECT_EQ(RunCli(args, out, err), 0);
    EXPECT_EQ(out.str(), "telvanor notify: the game is running and shows reminder 1111 itself\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(testing::Snapshot(folder.Path()), before);
}

TEST_F(NotifyCommandTest, NoProgressFileMeansNothingScheduledAndNoFileIsMade) {
    // The parent folder is missing too, so the last check shows that neither it nor a database was
    // created.
    const auto missing = folder / "elsewhere" / "telvanor.db";
    std::vector<std::string_view> args = {"notify", "--deliver", "1111", "--database",
                                          missing.c_str()};
    EXPECT_EQ(RunCli(args, out, err), 0);
    EXPECT_EQ(out.str(), "telvanor notify: no reminder 1111 is scheduled\n");
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

}  // namespace
}  // namespace telvanor
