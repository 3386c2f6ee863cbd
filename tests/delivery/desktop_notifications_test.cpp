#include "delivery/desktop_notifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "delivery/notification_fakes.h"
#include "delivery/reminder_poller.h"
#include "host/recording_platform.h"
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

// The expected unit names, files and log lines below spell this id out as 1111, so they have to
// change together with the manager's constant.
constexpr int REMINDER = LocalNotificationManager::NormalPuzzleNotificationId;

// One run of the game on the database file: the preference store and the schedule sharing the
// connection, the desktop service, and the runtime with the game's notification manager.
struct GameRun {
    // The device, runner, server and log belong to the caller and carry over from one run to the
    // next; the members below are built anew for each run.
    GameRun(const ReminderTimerSetup& timers, RecordingPlatform& device, ProcessRunner& runner,
            NotificationServer& server, DevelopmentLog& serviceLog)
        : database(std::make_shared<Database>(timers.databaseFile)),
          preferences(database),
          schedule(database),
          service(schedule, server, runner, device.clock, serviceLog, timers),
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
        // A second run in the same process must start as a fresh process would, without flags left
        // by the one before.
        ResetSharedFlags();
        runtime.SetPlatform(platform);
        // Written only when the key is absent: a later run on the same file has to find what the
        // manager left there, or its first pause would count as a first launch again.
        if (!preferences.HasKey("initial")) {
            preferences.SetInt("initial", 1);  // a first launch, as the initializer leaves it
        }
        runtime.GetScene().Create("notifications").AddComponent<LocalNotificationManager>();
        // Once this zero-length frame is over the manager has registered its channel; a test below
        // reads TelvanorChannel from the schedule before any pause.
        runtime.RunFrame(0.0);
    }

    // The order of these members matters: the constructor builds the later ones from the earlier
    // ones, and they are destroyed in reverse, so the runtime goes before the platform, service
    // and stores it works with.
    std::shared_ptr<Database> database;
    SqlitePreferenceStore preferences;
    NotificationSchedule schedule;
    DesktopNotificationService service;
    Platform platform;
    Runtime runtime;
};

// The game's notification manager on the desktop service, over a database in a scratch folder,
// with a fake systemd user manager reading the unit files from a scratch systemd folder (not
// there yet) and a fake notification server. The clock shows local time two hours ahead of
// UTC (RecordingPlatform's), so a mix-up of the two shows.
class DesktopNotificationsTest : public ::testing::Test {
  protected:
    // Declared first because the paths below are made from it; it is therefore also destroyed
    // last, after everything that uses files in it.
    TempFolder folder;
    std::filesystem::path file = folder / "telvanor.db";
    std::filesystem::path unitFolder = folder / "config" / "systemd" / "user";
    // In order: the program the service unit starts, the database named to it, the folder for the
    // unit files and the systemctl to run.
    ReminderTimerSetup timers{"/opt/telvanor/bin/telvanor", file, unitFolder, "/usr/bin/systemctl"};
    RecordingPlatform device;
    FakeProcessRunner runner;
    FakeNotificationServer server;
    RecordingDevelopmentLog serviceLog;
    // Held by pointer so that a test can end the run and start another while the fakes above keep
    // their state.
    std::unique_ptr<GameRun> run;

    void SetUp() override {
        runner.unitFolder = unitFolder;
        Start();
    }
    void TearDown() override {
        // The run ends before the reset, so nothing done to the flags while it is torn down
        // reaches the next test.
        run.reset();
        ResetSharedFlags();
    }

    void Start() { run = std::make_unique<GameRun>(timers, device, runner, server, serviceLog); }
    void Restart() {
        // Without this the new GameRun would be built while the old one still had the database
        // open, because make_unique finishes before the assignment destroys the old run.
        run.reset();
        Start();
    }
    NotificationSchedule& Schedule() { return run->schedule; }
    DesktopNotificationService& Service() { return run->service; }
    void Pause(bool paused) { run->runtime.SetPaused(paused); }

    // Throws, and so fails the test, when no reminder is pending; call it only where one must be.
    LocalDateTime DueAt() { return Schedule().Pending(REMINDER).value().notification.fireTime; }

    // Gives a whole command as the runner records it: daemon-reload becomes /usr/bin/systemctl
    // --user --quiet daemon-reload.
    static std::vector<std::string> Systemctl(std::vector<std::string> arguments) {
        std::vector<std::string> command = {"/usr/bin/systemctl", "--user", "--quiet"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }
    // The commands that replace the reminder's timer with the one its unit files now hold.
    static std::vector<std::vector<std::string>> SetTimer() {
        // The order counts. Starting a timer that already runs changes nothing, so the old one is
        // stopped first; the reload makes systemd read the new files; enable --now then starts the
        // timer and also links it for later logins.
        return {
            Systemctl({"stop", "telvanor-reminder-1111.timer", "telvanor-reminder-1111.service"}),
            Systemctl({"daemon-reload"}),
            Systemctl({"enable", "--now", "telvanor-reminder-1111.timer"})};
    }
    // The commands that take the timer away once its files are gone.
    static std::vector<std::vector<std::string>> RemoveTimer() {
        // The disable stops the timer and removes the link that enable made; the reload then lets
        // the user manager forget the deleted files.
        return {Systemctl({"disable", "--now", "telvanor-reminder-1111.timer"}),
                Systemctl({"daemon-reload"})};
    }
    // Takes a count of runs noted earlier: with nine recorded, a start of 6 gives the last three.
    std::vector<std::vector<std::string>> RunsSince(std::size_t start) const {
        return {runner.runs.begin() + static_cast<std::ptrdiff_t>(start), runner.runs.end()};
    }

    // The unit files in the systemd folder, by name.
    std::map<std::string, std::string> UnitFiles() const {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(unitFolder, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    // The timer's unit file for a reminder at `at`.
    static std::string TimerFile(const std::string& at) {
        return "# Written by Telvanor, which removes it when reminder 1111 is shown or replaced.\n"
               "[Unit]\n"
               "Description=Telvanor reminder 1111\n"
               "ConditionFileIsExecutable=/opt/telvanor/bin/telvanor\n"
               "\n"
               "[Timer]\n"
               "OnCalendar=" +
               at +
               "\n"
               "AccuracySec=1s\n"
               "Persistent=true\n"
               "\n"
               "[Install]\n"
               "WantedBy=timers.target\n";
    }
    std::string ServiceFile() const {
        return "# Written by Telvanor, which removes it when reminder 1111 is shown or replaced.\n"
               "[Unit]\n"
               "Description=Telvanor reminder 1111\n"
               "ConditionFileIsExecutable=/opt/telvanor/bin/telvanor\n"
               "\n"
               "[Service]\n"
               "Type=oneshot\n"
               "ExecStart=\"/opt/telvanor/bin/telvanor\" \"notify\" \"--deliver\" \"1111\" "
               "\"--database\" \"" +
               file.string() + "\"\n";
    }
    std::map<std::string, std::string> UnitFilesFor(const std::string& at) const {
        return {{"telvanor-reminder-1111.service", ServiceFile()},
                {"telvanor-reminder-1111.timer", TimerFile(at)}};
    }
    // The timers the user manager runs, each with the time it fires at.
    std::map<std::string, std::string> RunningTimers() const {
        std::map<std::string, std::string> fireTimes;
        for (const auto& [name, text] : runner.running) {
            const std::size_t at = text.find("OnCalendar=");
            fireTimes[name] = at == std::string::npos ? text : text.substr(at + 11, 19);
        }
        return fireTimes;
    }
};

TEST_F(DesktopNotificationsTest, RemindsThreeHoursAfterTheFirstPauseThenADayAfterTheLastOne) {
    // 2024-03-01 12:00 UTC is 14:00 local.
    Pause(true);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-01 17:00:00");
    const ScheduledNotification first = Schedule().Pending(REMINDER).value();
    EXPECT_EQ(first.channelId, "TelvanorChannel");
    // The space at the end is part of the title.
    EXPECT_EQ(first.notification.title, "Hey! Come back! ");
    EXPECT_EQ(first.notification.text, "Windows are getting dirty");
    EXPECT_EQ(first.notification.smallIcon, "icon_small");
    EXPECT_EQ(first.notification.largeIcon, "icon_large");
    // One pause runs exactly these three commands, the stop included, although no timer was there
    // yet.
    EXPECT_EQ(runner.runs, SetTimer());
    EXPECT_EQ(UnitFiles(), UnitFilesFor("2024-03-01 17:00:00"));
    EXPECT_EQ(RunningTimers(), (std::map<std::string, std::string>{
                                   {"telvanor-reminder-1111.timer", "2024-03-01 17:00:00"}}));
    EXPECT_EQ(runner.enabled, std::set<std::string>{"telvanor-reminder-1111.timer"});

    device.clock.Advance(minutes(40));
    // Resuming reschedules too, and the three-hour case is already spent: 14:00 plus 40 minutes is
    // 14:40, so the reminder moves to 14:40 the next day.
    Pause(false);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 14:40:00");
    device.clock.Advance(hours(5) + minutes(3));
    // 14:40 plus 5 hours 3 minutes is 19:43, and a day is added to that.
    Pause(true);
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 19:43:00");
    // Pause, resume and pause make three schedules of three commands each, so the last set starts
    // at index 6.
    ASSERT_EQ(runner.runs.size(), 9u);
    EXPECT_EQ(RunsSince(6), SetTimer());
    EXPECT_EQ(UnitFiles(), UnitFilesFor("2024-03-02 19:43:00"));
    // The new time, not the one the timer had when it was last started.
    EXPECT_EQ(RunningTimers(), (std::map<std::string, std::string>{
                                   {"telvanor-reminder-1111.timer", "2024-03-02 19:43:00"}}));
    EXPECT_TRUE(device.log.Lines().empty());
}

TEST_F(DesktopNotificationsTest, TheScheduleAndTheChannelSurviveTheGameClosing) {
    Pause(true);
    const ScheduledNotification pending = Schedule().Pending(REMINDER).value();
    // The old connection is gone after this, so what the new run reads back has come from the
    // database file.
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
        // Even turns pause and odd turns resume, and both reschedule. The steps are short enough
        // that each reminder is replaced long before it is due.
        device.clock.Advance(std::chrono::seconds(37));
        Pause(i % 2 == 0);
    }
    EXPECT_EQ(Schedule().PendingCount(), 1);
    // The last turn, i = 999, is a resume; the three-hour case went with the very first pause, so
    // a full day is expected.
    EXPECT_EQ(DueAt(), device.clock.LocalNow() + days(1));
    EXPECT_EQ(RunningTimers(),
              (std::map<std::string, std::string>{
                  {"telvanor-reminder-1111.timer", FormatLocalDateTime(DueAt())}}));
    EXPECT_EQ(UnitFiles().size(), 2u);
    // A thousand schedules at three commands each: none is skipped or merged.
    EXPECT_EQ(runner.runs.size(), 3000u);
    // The streamed front() is evaluated only when the check fails, which is when there is a line
    // to print.
    EXPECT_TRUE(device.log.Lines().empty()) << device.log.Lines().front();
    EXPECT_TRUE(serviceLog.Lines().empty()) << serviceLog.Lines().front();
}

TEST_F(DesktopNotificationsTest, WithoutTimerAndServerTheReminderIsKeptAndTheFailureLogged) {
    const ProcessResult noUserManager{true, 1, "Failed to connect to bus: No medium found\n", ""};
    const std::string noManagerReason =
        "systemctl --user daemon-reload exited with status 1: Failed to connect to bus: No "
        "medium found";
    struct Case {
        std::string name;
        std::optional<ProcessResult> timerFailure;
        bool noSystemctl;
        bool noUnitFolder;
        std::optional<std::string> serverFailure;
        std::string gameLog;     // the manager's line, "" for none
        std::string serviceLog;  // the service's own line, "" for none
    };
    const std::vector<Case> cases = {
        {"both there", std::nullopt, false, false, std::nullopt, "", ""},
        {"no server: the timer shows it", std::nullopt, false, false,
         "no session bus (No medium found)", "", ""},
        {"no user manager: the game shows it while it runs", noUserManager, false, false,
         std::nullopt, "",
         "notifications: reminder 1111 shows only while the game runs: no systemd user timer (" +
             noManagerReason + ")"},
        {"neither", noUserManager, false, false, "no session bus (No medium found)",
         "Bildirim kurulamadı: no systemd user timer to show it while the game is closed (" +
             noManagerReason +
             ") and no notification server to show it (no session bus (No medium found))",
         ""},
        {"no systemd at all and no server", std::nullopt, true, false,
         "no notification server on the session bus (The name is not activatable)",
         "Bildirim kurulamadı: no systemd user timer to show it while the game is closed "
         "(systemctl is not installed) and no notification server to show it (no "
         "notification server on the session bus (The name is not activatable))",
         ""},
        {"no home and no server", std::nullopt, false, true, "no session bus (No medium found)",
         "Bildirim kurulamadı: no systemd user timer to show it while the game is closed (no "
         "folder for systemd user units: neither XDG_CONFIG_HOME nor HOME is set to an absolute "
         "path) and no notification server to show it (no session bus (No medium found))",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.failure = c.timerFailure;
        server.FailWith(c.serverFailure);
        device.log.Clear();
        serviceLog.Clear();
        ReminderTimerSetup setup = timers;
        if (c.noSystemctl) {
            setup.systemctl.clear();
        }
        if (c.noUnitFolder) {
            setup.unitFolder.clear();
        }
        DesktopNotificationService service(run->schedule, server, runner, device.clock, serviceLog,
                                           setup);
        service.RegisterChannel(Schedule().Channel("TelvanorChannel").value());
        run->schedule.Remove(REMINDER);
        std::filesystem::remove_all(unitFolder);
        runner.running.clear();
        runner.enabled.clear();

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
        // A timer that could not be set leaves no unit files for a later login to find.
        const bool timerSet = !c.timerFailure && !c.noSystemctl && !c.noUnitFolder;
        EXPECT_EQ(UnitFiles().size(), timerSet ? 2u : 0u);
        EXPECT_EQ(runner.running.size(), timerSet ? 1u : 0u);
        // Nor an empty systemd folder it made for them.
        EXPECT_EQ(std::filesystem::exists(unitFolder), timerSet);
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

TEST_F(DesktopNotificationsTest, AnUnwritableSystemdFolderIsReportedAndLeavesNoTimer) {
    // Only the parent is made, and an ordinary file then takes the folder's own name. Creating the
    // directory fails that way for root as well, which write permissions alone would not ensure.
    std::filesystem::create_directories(unitFolder.parent_path());
    std::ofstream(unitFolder) << "a file where the folder should be";
    // With the server gone too, the failure reaches the manager as an exception, so the reason can
    // be read from the game's log.
    server.FailWith("no session bus (No medium found)");
    Pause(true);
    ASSERT_EQ(device.log.Lines().size(), 1u);
    EXPECT_NE(device.log.Lines()[0].find("(cannot make " + unitFolder.string()), std::string::npos)
        << device.log.Lines()[0];
    EXPECT_TRUE(runner.running.empty());
    EXPECT_EQ(Schedule().PendingCount(), 1);
}

TEST_F(DesktopNotificationsTest, SchedulingOnAChannelNeverRegisteredIsRefused) {
    Notification reminder;
    // The refusal comes before any effect: the checks below find nothing recorded and no command
    // run.
    EXPECT_THROW(Service().Schedule("OtherChannel", 7, reminder), NotificationError);
    EXPECT_FALSE(Schedule().Pending(7));
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(DesktopNotificationsTest, ADueReminderIsShownOnceAndTakenOffTheSchedule) {
    Pause(true);  // due at 17:00 local
    // Asking early changes nothing, so the same reminder can be asked about again; the answer also
    // carries its time. An id that was never scheduled is Unknown, not NotDue.
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).outcome, DeliveryOutcome::NotDue);
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).fireTime, DueAt());
    EXPECT_EQ(Service().DeliverIfDue(42).outcome, DeliveryOutcome::Unknown);
    EXPECT_TRUE(server.ShownSoFar().empty());

    // 14:00 plus 2:59:59 is 16:59:59, one second short, which pins the boundary: the fire time
    // itself already counts as due.
    device.clock.Advance(hours(3) - std::chrono::seconds(1));
    Service().DeliverDue();
    EXPECT_TRUE(server.ShownSoFar().empty());
    device.clock.Advance(std::chrono::seconds(1));  // exactly its time

    server.FailWith("no session bus (No medium found)");
    // The direct call hands the reason back to its caller in the result.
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
    // The second call finds nothing pending any more, so the total stays at one.
    Service().DeliverDue();
    Service().DeliverDue();
    const auto shown = server.ShownSoFar();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].appName, "Telvanor");
    EXPECT_EQ(shown[0].title, "Hey! Come back! ");
    EXPECT_EQ(shown[0].text, "Windows are getting dirty");
    EXPECT_EQ(Schedule().PendingCount(), 0);
    // This record outlives the pending reminder, because the next start of the game needs it to
    // close the notification.
    EXPECT_EQ(Schedule().Shown(), (std::vector<ShownNotification>{{"bus-1/:1.7", 1, REMINDER}}));
    EXPECT_EQ(Service().DeliverIfDue(REMINDER).outcome, DeliveryOutcome::Unknown);
}

// A session bus slow to show a due reminder holds up no pause of the game: the pause sets the
// next reminder meanwhile, and the one being shown does not take it off the schedule.
TEST_F(DesktopNotificationsTest, APauseNeverWaitsForADueReminderBeingShown) {
    Pause(true);  // due at 17:00 local
    device.clock.Advance(hours(3));
    server.Hold();
    std::thread delivering([this] { Service().DeliverDue(); });
    const bool waits = server.ShowWaits();
    auto pausing = std::async(std::launch::async, [this] {
        Pause(false);
        device.clock.Advance(minutes(1));
        Pause(true);
    });
    const bool paused = pausing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    server.Release();
    delivering.join();
    pausing.wait();
    ASSERT_TRUE(waits) << "the due reminder was never shown";
    EXPECT_TRUE(paused) << "the pause waited for the session bus";
    EXPECT_EQ(server.ShownSoFar().size(), 1u);
    ASSERT_EQ(Schedule().PendingCount(), 1) << "the new reminder went with the one shown";
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 17:01:00");
}

TEST_F(DesktopNotificationsTest, StartingTheGameClosesTheRemindersItShowed) {
    Pause(true);
    device.clock.Advance(days(2));
    Service().DeliverDue();
    ASSERT_EQ(Schedule().Shown().size(), 1u);

    // No bus at the next start: nothing to close with, so they are kept for the one after.
    server.FailWith("no session bus (No medium found)");
    // The closing is tried while the new run is being built, so no further call is needed before
    // the checks.
    Restart();
    EXPECT_TRUE(server.Closed().empty());
    EXPECT_EQ(Schedule().Shown().size(), 1u);
    // The log belongs to the fixture and collects from both runs, so the newest line is the one
    // that matters.
    EXPECT_EQ(serviceLog.Lines().back(),
              "notifications: cannot close the shown reminders: no session bus (No medium found)");

    server.FailWith(std::nullopt);
    Restart();
    // The record kept through the failed start is used unchanged and is dropped once the closing
    // has worked.
    EXPECT_EQ(server.Closed(), (std::vector<ShownNotification>{{"bus-1/:1.7", 1, REMINDER}}));
    EXPECT_TRUE(Schedule().Shown().empty());
}

TEST_F(DesktopNotificationsTest, TheRunningGameShowsADueReminderWithinItsInterval) {
    Pause(true);
    device.clock.Advance(days(1));
    ReminderPoller poller(Service(), std::chrono::milliseconds(10));
    // Real time, unlike the device's clock. The loop ends as soon as something is shown, and after
    // ten seconds at the latest, so a poller that never delivers fails the count below instead of
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.ShownSoFar().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Closed before the counts are read, so that they describe a finished poller.
    poller.Close();
    EXPECT_EQ(server.ShownSoFar().size(), 1u);
    EXPECT_EQ(Schedule().PendingCount(), 0);
}

TEST_F(DesktopNotificationsTest, ATimerOutlivesALogoutAndShowsAMissedReminderAtTheNextLogin) {
    Pause(true);  // due at 17:00 local
    run.reset();  // the game closes; the player logs out, the machine is off past 17:00
    runner.Relogin();
    // It is the enabling that brings a timer back at a login; one that was merely started would be
    // gone.
    EXPECT_EQ(RunningTimers(), (std::map<std::string, std::string>{
                                   {"telvanor-reminder-1111.timer", "2024-03-01 17:00:00"}}));
    EXPECT_NE(runner.running.begin()->second.find("\nPersistent=true\n"), std::string::npos);

    // The timer catches up at the login and runs `telvanor notify --deliver 1111`.
    device.clock.Advance(hours(6));
    // The clock now reads 20:00 local, three hours past the due time. The count marks where the
    // commands of the delivery begin.
    const std::size_t before = runner.runs.size();
    {
        // Plays the separate process that the timer starts: its own connection to the file and its
        // own service, without a game. The run is null here, so the fixture's Schedule() and
        // Service() cannot be used.
        NotificationSchedule schedule(std::make_shared<Database>(file));
        DesktopNotificationService notify(schedule, server, runner, device.clock, serviceLog,
                                          timers);
        EXPECT_EQ(notify.DeliverIfDue(REMINDER).outcome, DeliveryOutcome::Shown);
        EXPECT_EQ(notify.DeliverIfDue(REMINDER).outcome, DeliveryOutcome::Unknown);
    }
    EXPECT_EQ(server.ShownSoFar().size(), 1u);
    // Shown, so its timer goes with its files; the service it runs in ends by itself.
    EXPECT_EQ(RunsSince(before), RemoveTimer());
    EXPECT_TRUE(UnitFiles().empty());
    EXPECT_TRUE(runner.running.empty());
    EXPECT_TRUE(runner.enabled.empty());
    EXPECT_TRUE(runner.loaded.empty());
}

TEST_F(DesktopNotificationsTest, ATransientTimerOfAnOlderVersionIsReplaced) {
    // An older version's transient timer runs under the same name and would hide the files.
    runner.transient = {"telvanor-reminder-1111.timer", "telvanor-reminder-1111.service"};
    runner.running["telvanor-reminder-1111.timer"] = "transient";
    Pause(true);
    // The ordinary commands are enough: their stop names both the timer and the service, so both
    // old units are gone before the new timer is started.
    EXPECT_EQ(runner.runs, SetTimer());
    EXPECT_EQ(RunningTimers(), (std::map<std::string, std::string>{
                                   {"telvanor-reminder-1111.timer", "2024-03-01 17:00:00"}}));
    EXPECT_EQ(runner.enabled, std::set<std::string>{"telvanor-reminder-1111.timer"});
}

TEST_F(DesktopNotificationsTest, AReminderDueAsTheGameStartsIsClearedNotShown) {
    Pause(true);  // due at 17:00 local
    device.clock.Advance(days(1));
    Restart();
    // Counted after the restart, so the removal found below comes from ClearDue and not from
    // starting the game.
    const std::size_t before = runner.runs.size();
    Service().ClearDue();
    // The server is working here, so an empty list means that no showing was tried, not that one
    // failed.
    EXPECT_TRUE(server.ShownSoFar().empty());
    EXPECT_EQ(Schedule().PendingCount(), 0);
    EXPECT_EQ(RunsSince(before), RemoveTimer());
    EXPECT_TRUE(UnitFiles().empty());
    EXPECT_TRUE(runner.running.empty());

    // One not due yet stays, with its timer; nothing to clear means nothing is run.
    Pause(true);
    // Counted after the pause has set its timer; the equal count at the end proves that both
    // ClearDue calls ran no command.
    const std::size_t scheduled = runner.runs.size();
    Service().ClearDue();
    Service().ClearDue();
    EXPECT_EQ(Schedule().PendingCount(), 1);
    EXPECT_EQ(UnitFiles().size(), 2u);
    EXPECT_EQ(runner.runs.size(), scheduled);
    EXPECT_TRUE(serviceLog.Lines().empty()) << serviceLog.Lines().front();
}

// At its start the game sets right the units of its own that start a game at another path (an
// older install, removed or not, or a build): those of a reminder on its schedule start this
// game again, any other goes; a unit it did not write stays as it is.
TEST_F(DesktopNotificationsTest, TheUnitsOfAGameAtAnotherPathAreSetRightAtTheStart) {
    Pause(true);  // reminder 1111 due at 17:00 local
    ASSERT_EQ(UnitFiles(), UnitFilesFor("2024-03-01 17:00:00"));
    const auto elsewhere = [](std::string text) {
        for (std::size_t at = text.find("/opt/telvanor/bin/telvanor"); at != std::string::npos;
             at = text.find("/opt/telvanor/bin/telvanor", at)) {
            text.replace(at, 26, "/usr/local/games/telvanor");
        }
        return text;
    };
    const std::string otherService = elsewhere(ServiceFile());
    ASSERT_NE(otherService, ServiceFile());
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(unitFolder / name, std::ios::binary) << text;
    };
    write("telvanor-reminder-1111.service", otherService);
    write("telvanor-reminder-2222.service", elsewhere(ServiceFile()));
    write("telvanor-reminder-2222.timer", elsewhere(TimerFile("2024-03-05 10:00:00")));
    const std::string notOurs = "[Service]\nExecStart=/usr/local/games/telvanor\n";
    write("telvanor-reminder-3333.service", notOurs);

    const std::size_t before = runner.runs.size();
    Service().RemoveForeignTimers();
    std::map<std::string, std::string> expected = UnitFilesFor("2024-03-01 17:00:00");
    expected["telvanor-reminder-3333.service"] = notOurs;
    EXPECT_EQ(UnitFiles(), expected);
    std::vector<std::vector<std::string>> runs = SetTimer();
    runs.push_back(Systemctl({"disable", "--now", "telvanor-reminder-2222.timer"}));
    runs.push_back(Systemctl({"daemon-reload"}));
    EXPECT_EQ(RunsSince(before), runs);

    // Units all of this game's own path are left as they are.
    const std::size_t settled = runner.runs.size();
    Service().RemoveForeignTimers();
    EXPECT_EQ(UnitFiles(), expected);
    EXPECT_EQ(runner.runs.size(), settled);
    EXPECT_TRUE(serviceLog.Lines().empty()) << serviceLog.Lines().front();
}

// A user manager that does not answer: every systemctl waits until the test lets it go (then
// the fake answers) or the game closes; the calls are those of the timer thread alone.
class HeldRunner final : public ProcessRunner {
  public:
    explicit HeldRunner(FakeProcessRunner& answers) : answers_(answers) {}
    ProcessResult Run(const std::vector<std::string>& arguments) override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_ || stopped_; });
        --waiting_;
        if (stopped_) {
            return {true, -1, "", "stopped: the game is closing"};
        }
        return answers_.Run(arguments);
    }
    void StopRunning() override {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Whether a systemctl call waits for an answer within 10 s.
    bool CallWaits() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ > 0; });
    }
    bool Stopped() {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

  private:
    FakeProcessRunner& answers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
    bool stopped_ = false;
};

// On the timer thread a pause never waits for systemd: the reminder is on the schedule at once,
// pauses while systemctl hangs leave only their latest time to set, and a time already set is
// not set again.
TEST_F(DesktopNotificationsTest, OnTheTimerThreadAPauseNeverWaitsForSystemd) {
    run.reset();
    HeldRunner held(runner);
    run = std::make_unique<GameRun>(timers, device, held, server, serviceLog);
    Service().StartTimerThread();
    Pause(true);  // returns although systemctl does not answer
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-01 17:00:00");
    ASSERT_TRUE(held.CallWaits()) << "the timer thread never called systemctl";
    for (int i = 0; i < 10; ++i) {
        device.clock.Advance(minutes(1));
        Pause(i % 2 == 0);
    }
    EXPECT_EQ(FormatLocalDateTime(DueAt()), "2024-03-02 14:10:00");
    held.Open();
    Service().StopTimerThread(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    // The first pause's timer, then only the last one's.
    ASSERT_EQ(runner.runs.size(), 6u);
    EXPECT_EQ(RunsSince(3), SetTimer());
    EXPECT_EQ(UnitFiles(), UnitFilesFor("2024-03-02 14:10:00"));
    EXPECT_TRUE(serviceLog.Lines().empty()) << serviceLog.Lines().front();

    // Scheduled again at the time its timer has: nothing to do.
    Service().StartTimerThread();
    const ScheduledNotification pending = Schedule().Pending(REMINDER).value();
    Service().Schedule(pending.channelId, REMINDER, pending.notification);
    Service().StopTimerThread(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(runner.runs.size(), 6u);
    run.reset();
}

// Closing waits for the timer within its bound: a systemctl still hanging then is stopped, no
// other starts, and the reminder stays on the schedule for the next run.
TEST_F(DesktopNotificationsTest, ClosingStopsASystemctlThatHangsPastTheBound) {
    run.reset();
    HeldRunner held(runner);
    run = std::make_unique<GameRun>(timers, device, held, server, serviceLog);
    Service().StartTimerThread();
    Pause(true);
    ASSERT_TRUE(held.CallWaits());
    const auto start = std::chrono::steady_clock::now();
    Service().StopTimerThread(start + std::chrono::milliseconds(200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(held.Stopped());
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(Schedule().PendingCount(), 1);
    ASSERT_FALSE(serviceLog.Lines().empty());
    EXPECT_NE(serviceLog.Lines().back().find("systemd did not answer before the game closed"),
              std::string::npos)
        << serviceLog.Lines().back();
    run.reset();
}

TEST(QuoteUnitArgument, KeepsEveryCharacterFromSystemdsExpansions) {
    // Each pair is an argument and its form in the unit file. Quotes go round even an empty
    // argument, so it still counts as one. Inside them a dollar or percent sign is doubled, a
    // double quote or backslash gets a backslash, and control and non-ASCII bytes are written in
    // hex: a tab, byte 9, becomes \x09. Spaces, apostrophes and semicolons need no more than the
    // quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notify", R"("notify")"},
        {"", R"("")"},
        {"$HOME", R"("$$HOME")"},
        {"${HOME}/$$", R"("$${HOME}/$$$$")"},
        {"%h/%%/%", R"("%%h/%%%%/%%")"},
        {"a b\tc", "\"a b\\x09c\""},
        {"say \"hi\" 'there'", R"("say \"hi\" 'there'")"},
        {"back\\slash\\", R"("back\\slash\\")"},
        {"line\nbreak;", R"("line\x0abreak;")"},
        {";", R"(";")"},
        {"g\xc3\xbcl\x7f", R"("g\xc3\xbcl\x7f")"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(QuoteUnitArgument(argument), quoted) << argument;
    }
}

TEST(QuoteUnitProgram, DoublesOnlyThePercentAndRefusesWhatSystemdRefuses) {
    // An empty optional marks a path that cannot be written as a program: one with a double quote,
    // an apostrophe, a backslash or a newline in it, or one that is not absolute. Non-ASCII bytes
    // are still accepted and written in hex.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/opt/telvanor/bin/telvanor", R"("/opt/telvanor/bin/telvanor")"},
        // systemd expands no variable in the program's path, so a `$` stays as it is.
        {"/home/a b/$HOME/%h/g\xc3\xbcl/telvanor", R"("/home/a b/$HOME/%%h/g\xc3\xbcl/telvanor")"},
        {"/home/a\"b/telvanor", std::nullopt},
        {"/home/it's/telvanor", std::nullopt},
        {"/home/a\\b/telvanor", std::nullopt},
        {"/home/a\nb/telvanor", std::nullopt},
        {"telvanor", std::nullopt},
    };
    for (const auto& [path, quoted] : cases) {
        EXPECT_EQ(QuoteUnitProgram(path), quoted) << path;
    }
}

TEST(ReminderServiceUnit, NamesTheDatabaseWhateverItsPathHolds) {
    const ReminderTimerSetup timers{"/home/ay $e/%h bin/telvanor",
                                    "/home/ay $e/$HOME/%h/\"q\" d/telvanor.db", "/unused",
                                    "/usr/bin/systemctl"};
    const std::string unit = ReminderServiceUnit(7, timers).value();
    EXPECT_NE(unit.find("\nExecStart=\"/home/ay $e/%%h bin/telvanor\" \"notify\" \"--deliver\" "
                        "\"7\" \"--database\" \"/home/ay $$e/$$HOME/%%h/\\\"q\\\" "
                        "d/telvanor.db\"\n"),
              std::string::npos)
        << unit;
    EXPECT_NE(unit.find("\nConditionFileIsExecutable=/home/ay $e/%%h bin/telvanor\n"),
              std::string::npos)
        << unit;
    const std::string timer = ReminderTimerUnit(7, LocalDateTime{}, timers.executable);
    EXPECT_NE(timer.find("\nOnCalendar=1970-01-01 00:00:00\n"), std::string::npos);
    EXPECT_NE(timer.find("\nConditionFileIsExecutable=/home/ay $e/%%h bin/telvanor\n"),
              std::string::npos)
        << timer;
    EXPECT_FALSE(ReminderServiceUnit(7, {"/home/a\"b/telvanor", "/d.db", "/unused", ""}));
}

// The installed systemd reads the units back: the program found at its odd path (a doubled
// `$` or a single `%` there would name another one), every argument well formed.
TEST(ReminderServiceUnit, TheInstalledSystemdAcceptsTheUnits) {
    const std::filesystem::path analyze = FindSystemProgram("systemd-analyze");
    if (analyze.empty()) {
        GTEST_SKIP() << "no systemd-analyze here";
    }
    TempFolder folder;
    const std::filesystem::path bin = folder / "a b" / "$HOME" / "%h" / "g\xc3\xbcl";
    std::filesystem::create_directories(bin);
    const std::filesystem::path program = bin / "telvanor";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const ReminderTimerSetup timers{
        program, folder / "data $HOME ${HOME} $$ %h %% \"q\" 'a' \\ ;" / "telvanor.db",
        folder / "units", ""};
    std::filesystem::create_directories(timers.unitFolder);
    std::ofstream(timers.unitFolder / "telvanor-reminder-1111.service")
        << ReminderServiceUnit(1111, timers).value();
    std::ofstream(timers.unitFolder / "telvanor-reminder-1111.timer")
        << ReminderTimerUnit(1111, LocalDateTime{std::chrono::seconds{1709312400}}, program);
    SpawnProcessRunner runner(std::chrono::seconds(30));
    const ProcessResult result =
        runner.Run({analyze.string(), "verify", "--man=no",
                    (timers.unitFolder / "telvanor-reminder-1111.service").string(),
                    (timers.unitFolder / "telvanor-reminder-1111.timer").string()});
    EXPECT_TRUE(result.Succeeded()) << result.problem << result.output;
    EXPECT_EQ(result.output, "");

    // Each unit's condition, as systemd reads it, holds while the game is there and fails once
    // it is gone (the package removed): neither the timer nor the service runs then.
    for (const char* name : {"telvanor-reminder-1111.service", "telvanor-reminder-1111.timer"}) {
        std::ifstream in(timers.unitFolder / name);
        std::string line;
        std::string condition;
        while (std::getline(in, line)) {
            if (line.starts_with("ConditionFileIsExecutable=")) {
                condition = line;
            }
        }
        ASSERT_NE(condition, "") << name;
        EXPECT_TRUE(runner.Run({analyze.string(), "condition", condition}).Succeeded()) << name;
        std::filesystem::rename(program, bin / "gone");
        EXPECT_FALSE(runner.Run({analyze.string(), "condition", condition}).Succeeded()) << name;
        std::filesystem::rename(bin / "gone", program);
    }
}

TEST(ReminderUnitName, IsTheGamesNameAndTheId) {
    EXPECT_EQ(ReminderUnitName(1111), "telvanor-reminder-1111");
    // The second dash is the minus sign of the id.
    EXPECT_EQ(ReminderUnitName(-3), "telvanor-reminder--3");
}

}  // namespace
}  // namespace telvanor
