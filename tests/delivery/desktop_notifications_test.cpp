#include "delivery/desktop_notifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "delivery/notification_fakes.h"
#include "delivery/reminder_poller.h"
#include "platform/recording_platform.h"
#include "platform/runtime.h"
#include "scene/flag_reset.h"
#include "services/local_notifications.h"
#include "storage/notification_schedule.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using testing::FakeNotificationServer;
using testing::FakeProcessRunner;
using testing::TempFolder;

constexpr int REMINDER = LocalNotificationManager::NormalPuzzleNotificationId;

// One run of the game on the database file: the preference store and the schedule sharing the
// connection, the desktop service, and the runtime with the game's notification manager.
struct GameRun {
    GameRun(const std::filesystem::path& file, RecordingPlatform& device, ProcessRunner& runner,
            NotificationServer& server, DevelopmentLog& serviceLog)
        : database(std::make_shared<Database>(file)),
          preferences(database),
          schedule(database),
          service(schedule, server, runner, device.clock, serviceLog,
                  ReminderTimerSetup{"/opt/telvanor/bin/telvanor", file, "/usr/bin/systemd-run",
                                     "/usr/bin/systemctl"}),
          platform{device.input,
                   device.audio,
                   device.device,
                   device.log,
                   preferences,
                   device.clock,
                   device.random,
                   device.services.analytics,
                   device.services.attribution,
                   device.services.social,
                   service} {
        ResetSharedFlags();
        runtime.SetPlatform(platform);
        if (!preferences.HasKey("initial")) {
            preferences.SetInt("initial", 1);  // a first launch, as the initializer leaves it
        }
        runtime.GetScene().Create("notifications").AddComponent<LocalNotificationManager>();
        runtime.RunFrame(0.0);
    }

    std::shared_ptr<Database> database;
    SqlitePreferenceStore preferences;
    NotificationSchedule schedule;
    DesktopNotificationService service;
    Platform platform;
    Runtime runtime;
};

// The game's notification manager on the desktop service, over a database in a scratch folder,
// with a fake systemd and a fake notification server. The clock shows local time two hours
// ahead of UTC (RecordingPlatform's), so a mix-up of the two shows.
class DesktopNotificationsTest : public ::testing::Test {
  protected:
    TempFolder folder;
    std::filesystem::path file = folder / "telvanor.db";
    RecordingPlatform device;
    FakeProcessRunner runner;
    FakeNotificationServer server;
    RecordingDevelopmentLog serviceLog;
    std::unique_ptr<GameRun> run;

    void SetUp() override { Start(); }
    void TearDown() override {
        run.reset();
        ResetSharedFlags();
    }

    void Start() { run = std::make_unique<GameRun>(file, device, runner, server, serviceLog); }
    void Restart() {
        run.reset();
        Start();
    }
    NotificationSchedule& Schedule() { return run->schedule; }
    DesktopNotificationService& Service() { return run->service; }
    void Pause(bool paused) { run->runtime.SetPaused(paused); }

    LocalDateTime DueAt() { return Schedule().Pending(REMINDER).value().notification.fireTime; }

    // The systemd-run argument list that sets the reminder's timer for `at`.
    std::vector<std::string> TimerFor(const std::string& at) const {
        return {"/usr/bin/systemd-run",
                "--user",
                "--quiet",
                "--collect",
                "--unit=telvanor-reminder-1111",
                "--description=Telvanor reminder 1111",
                "--on-calendar=" + at,
                "--timer-property=AccuracySec=1s",
                "--",
                "/opt/telvanor/bin/telvanor",
                "notify",
                "--deliver",
                "1111",
                "--database",
                file.string()};
    }
    static std::vector<std::string> StopOldTimer() {
        return {"/usr/bin/systemctl",
                "--user",
                "--quiet",
                "stop",
                "telvanor-reminder-1111.timer",
                "telvanor-reminder-1111.service"};
    }
};

TEST_F(DesktopNotificationsTest, RemindsThreeHoursAfterTheFirstPauseThenADayAfterTheLastOne) {
    // 2024-03-01 12:00 UTC is 14:00 local.
    Pause(true);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-01 17:00:00");
    const ScheduledNotification first = Schedule().Pending(REMINDER).value();
    EXPECT_EQ(first.channelId, "TelvanorChannel");
    EXPECT_EQ(first.notification.title, "Hey! Come back! ");
    EXPECT_EQ(first.notification.text, "Windows are getting dirty");
    EXPECT_EQ(first.notification.smallIcon, "icon_small");
    EXPECT_EQ(first.notification.largeIcon, "icon_large");
    ASSERT_EQ(runner.runs.size(), 2u);
    EXPECT_EQ(runner.runs[0], StopOldTimer());
    EXPECT_EQ(runner.runs[1], TimerFor("2024-03-01 17:00:00"));

    device.clock.Advance(minutes(40));
    Pause(false);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 14:40:00");
    device.clock.Advance(hours(5) + minutes(3));
    Pause(true);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 19:43:00");
    ASSERT_EQ(runner.runs.size(), 6u);
    EXPECT_EQ(runner.runs[4], StopOldTimer());
    EXPECT_EQ(runner.runs[5], TimerFor("2024-03-02 19:43:00"));
    EXPECT_EQ(runner.timers, std::set<std::string>{"telvanor-reminder-1111"});
    EXPECT_TRUE(device.log.Lines().empty());
}

TEST_F(DesktopNotificationsTest, TheScheduleAndTheChannelSurviveTheGameClosing) {
    Pause(true);
    const ScheduledNotification pending = Schedule().Pending(REMINDER).value();
    Restart();
    EXPECT_EQ(Schedule().Pending(REMINDER), pending);
    const NotificationChannel channel = Schedule().Channel("TelvanorChannel").value();
    EXPECT_EQ(channel.name, "Telvanor");
    EXPECT_EQ(channel.description, "Generic notifications.");
    EXPECT_EQ(channel.importance, 3);
    // "initial" was spent on the first run: the next pause reminds in a day.
    device.clock.Advance(hours(1));
    Pause(true);
    EXPECT_EQ(DueAt(), device.clock.LocalNow() + days(1));
}

TEST_F(DesktopNotificationsTest, AThousandReschedulesLeaveOneReminderAndOneTimer) {
    for (int i = 0; i < 1000; ++i) {
        device.clock.Advance(std::chrono::seconds(37));
        Pause(i % 2 == 0);
    }
    EXPECT_EQ(Schedule().PendingCount(), 1);
    EXPECT_EQ(DueAt(), device.clock.LocalNow() + days(1));
    EXPECT_EQ(runner.timers, std::set<std::string>{"telvanor-reminder-1111"});
    EXPECT_EQ(runner.runs.size(), 2000u);
    EXPECT_TRUE(device.log.Lines().empty()) << device.log.Lines().front();
    EXPECT_TRUE(serviceLog.Lines().empty()) << serviceLog.Lines().front();
}

TEST_F(DesktopNotificationsTest, WithoutTimerAndServerTheReminderIsKeptAndTheFailureLogged) {
    const ProcessResult noUserManager{true, 1, "Failed to connect to bus: No medium found\n", ""};
    struct Case {
        std::string name;
        std::optional<ProcessResult> timerFailure;
        bool noSystemdRun;
        std::optional<std::string> serverFailure;
        std::string gameLog;     // the manager's line, "" for none
        std::string serviceLog;  // the service's own line, "" for none
    };
    const std::vector<Case> cases = {
        {"both there", std::nullopt, false, std::nullopt, "", ""},
        {"no server: the timer shows it", std::nullopt, false, "no session bus (No medium found)",
         "", ""},
        {"no user manager: the game shows it while it runs", noUserManager, false, std::nullopt, "",
         "notifications: reminder 1111 shows only while the game runs: no systemd user timer "
         "(systemd-run exited with status 1: Failed to connect to bus: No medium found)"},
        {"neither", noUserManager, false, "no session bus (No medium found)",
         "Bildirim kurulamadı: no systemd user timer to show it while the game is closed "
         "(systemd-run exited with status 1: Failed to connect to bus: No medium found) and no "
         "notification server to show it (no session bus (No medium found))",
         ""},
        {"no systemd at all and no server", std::nullopt, true,
         "no notification server on the session bus (The name is not activatable)",
         "Bildirim kurulamadı: no systemd user timer to show it while the game is closed "
         "(systemd-run is not installed) and no notification server to show it (no "
         "notification server on the session bus (The name is not activatable))",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.failure = c.timerFailure;
        server.FailWith(c.serverFailure);
        device.log.Clear();
        serviceLog.Clear();
        ReminderTimerSetup setup{"/opt/telvanor/bin/telvanor", file,
                                 c.noSystemdRun ? "" : "/usr/bin/systemd-run",
                                 "/usr/bin/systemctl"};
        DesktopNotificationService service(run->schedule, server, runner, device.clock, serviceLog,
                                           setup);
        service.RegisterChannel(Schedule().Channel("TelvanorChannel").value());
        run->schedule.Remove(REMINDER);
        runner.timers.clear();

        Notification reminder;
        reminder.title = "Hey! Come back! ";
        reminder.fireTime = device.clock.LocalNow() + days(1);
        try {
            service.Schedule("TelvanorChannel", REMINDER, reminder);
            EXPECT_EQ(c.gameLog, "");
        } catch (const NotificationError& error) {
            // What the manager writes.
            EXPECT_EQ("Bildirim kurulamadı: " + std::string(error.what()), c.gameLog);
        }
        // Recorded whatever became of the timer.
        EXPECT_EQ(Schedule().Pending(REMINDER).value().notification, reminder);
        EXPECT_EQ(serviceLog.Lines(), c.serviceLog.empty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.serviceLog});
    }
    // Through the manager itself, the line is the same.
    runner.failure = noUserManager;
    server.FailWith("no session bus (No medium found)");
    device.log.Clear();
    Pause(true);
    ASSERT_EQ(device.log.Lines().size(), 1u);
    EXPECT_TRUE(device.log.Lines()[0].starts_with(
        "Bildirim kurulamadı: no systemd user timer to show it while the game is closed"));
    EXPECT_EQ(Schedule().PendingCount(), 1);
}

TEST_F(DesktopNotificationsTest, SchedulingOnAChannelNeverRegisteredIsRefused) {
    Notification reminder;
    EXPECT_THROW(Service().Schedule("OtherChannel", 7, reminder), NotificationError);
    EXPECT_FALSE(Schedule().Pending(7));
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(DesktopNotificationsTest, ADueReminderIsShownOnceAndTakenOffTheSchedule) {
    Pause(true);  // due at 17:00 local
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).outcome, DeliveryOutcome::NotDue);
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).fireTime, DueAt());
    EXPECT_EQ(Service().DeliverIfDue(42).outcome, DeliveryOutcome::Unknown);
    EXPECT_TRUE(server.ShownSoFar().empty());

    device.clock.Advance(hours(3) - std::chrono::seconds(1));
    Service().DeliverDue();
    EXPECT_TRUE(server.ShownSoFar().empty());
    device.clock.Advance(std::chrono::seconds(1));  // exactly its time

    server.FailWith("no session bus (No medium found)");
    const Delivery failed = Service().DeliverIfDue(REMINDER);
    EXPECT_EQ(failed.outcome, DeliveryOutcome::Failed);
    EXPECT_EQ(failed.problem, "no session bus (No medium found)");
    EXPECT_EQ(Schedule().PendingCount(), 1);  // kept for a later try
    // The running game's checks log a failure once, not every few seconds.
    Service().DeliverDue();
    Service().DeliverDue();
    EXPECT_EQ(serviceLog.Lines(),
              std::vector<std::string>{
                  "notifications: cannot show reminder 1111: no session bus (No medium found)"});

    server.FailWith(std::nullopt);
    Service().DeliverDue();
    Service().DeliverDue();
    const auto shown = server.ShownSoFar();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].appName, "Telvanor");
    EXPECT_EQ(shown[0].title, "Hey! Come back! ");
    EXPECT_EQ(shown[0].text, "Windows are getting dirty");
    EXPECT_EQ(Schedule().PendingCount(), 0);
    EXPECT_EQ(Schedule().Shown(), (std::vector<ShownNotification>{{"bus-1/:1.7", 1, REMINDER}}));
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).outcome, DeliveryOutcome::Unknown);
}

TEST_F(DesktopNotificationsTest, StartingTheGameClosesTheRemindersItShowed) {
    Pause(true);
    device.clock.Advance(days(2));
    Service().DeliverDue();
    ASSERT_EQ(Schedule().Shown().size(), 1u);

    // No bus at the next start: nothing to close with, so they are kept for the one after.
    server.FailWith("no session bus (No medium found)");
    Restart();
    EXPECT_TRUE(server.Closed().empty());
    EXPECT_EQ(Schedule().Shown().size(), 1u);
    EXPECT_EQ(serviceLog.Lines().back(),
              "notifications: cannot close the shown reminders: no session bus (No medium found)");

    server.FailWith(std::nullopt);
    Restart();
    EXPECT_EQ(server.Closed(), (std::vector<ShownNotification>{{"bus-1/:1.7", 1, REMINDER}}));
    EXPECT_TRUE(Schedule().Shown().empty());
}

TEST_F(DesktopNotificationsTest, TheRunningGameShowsADueReminderWithinItsInterval) {
    Pause(true);
    device.clock.Advance(days(1));
    ReminderPoller poller(Service(), std::chrono::milliseconds(10));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.ShownSoFar().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    poller.Close();
    EXPECT_EQ(server.ShownSoFar().size(), 1u);
    EXPECT_EQ(Schedule().PendingCount(), 0);
}

TEST(ReminderUnitName, IsTheGamesNameAndTheId) {
    EXPECT_EQ(ReminderUnitName(1111), "telvanor-reminder-1111");
    EXPECT_EQ(ReminderUnitName(-3), "telvanor-reminder--3");
}

}  // namespace
}  // namespace telvanor
