/*
 * Shows a game's reminders through the desktop's notification server and sets a systemd user timer
 * for each pending one, so that it can also appear while the game is closed. Schedule stores a
 * reminder and passes its timer to a worker thread through HandOver, or sets it in the calling
 * thread when no thread takes work. Deliver shows a reminder that is due, then takes it off the
 * schedule and has its timer removed. The mutexes keep slow calls apart from quick ones:
 * deliveryMutex_ comes before mutex_, and mutex_ may be held while the server, jobs, timer or log
 * mutex is taken, so code holding one of those must not take mutex_. StopTimerThread has to run
 * before the members the thread uses go away, which the destructor sees to.
 */
#include "delivery/desktop_notifications.h"

#include <array>
#include <cstdio>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/replacing_file.h"
#include "platform/whole_number.h"
#include "storage/data_location.h"

namespace telvanor {

namespace {

// Without a newline, find gives npos and substr returns the whole text; empty text gives an empty
// string.
std::string FirstLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    return std::string(text.substr(0, end));
}

}  // namespace

namespace {

// RemoveForeignTimersNow finds units by this prefix, so changing it would leave files written
// under the old one unnoticed.
constexpr std::string_view UNIT_PREFIX = "telvanor-reminder-";

}  // namespace

// The name carries no suffix: id 7 gives "telvanor-reminder-7", and callers add ".service" or
// ".timer". A timer without a Unit= line starts the service of the same name, so both files must
// be built from this.
std::string ReminderUnitName(int id) {
    return std::string(UNIT_PREFIX) + std::to_string(id);
}

// The database path is made absolute because the service does not run in the folder the game was
// started from. If that fails, absolute returns an empty path and the path is used as it was
// given.
ReminderTimerSetup SystemTimerSetup(const std::filesystem::path& databaseFile) {
    std::error_code ignored;
    std::filesystem::path database = std::filesystem::absolute(databaseFile, ignored);
    return {CurrentExecutable(), database.empty() ? databaseFile : database, UserUnitFolder(),
            FindSystemProgram("systemctl")};
}

namespace {

// `text` in double quotes for a unit's command line; `doubled` are the characters written
// twice so that systemd reads them once.
std::string QuoteForUnit(std::string_view text, std::string_view doubled) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Taken as unsigned because a plain char may be signed: a UTF-8 byte such as 0xc3 would
        // then be negative, miss the test for 0x7f and above, and print with too many digits.
        const auto byte = static_cast<unsigned char>(c);
        // With "$%" doubled, the text 5% "a" becomes "5%% \"a\"" with its outer quotes. Other
        // characters pass unchanged unless they need an escape.
        if (doubled.find(c) != std::string_view::npos) {
            quoted += {c, c};
        } else if (c == '\\' || c == '"') {
            quoted += {'\\', c};
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Four characters and the terminating zero: a newline becomes \x0a, which keeps the
            // argument on one line of the unit file.
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
            quoted += escaped.data();
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// RemoveForeignTimersNow takes a service file as written by this program only if a line starts
// with this text. Changing it would orphan units already on disk.
constexpr std::string_view UNIT_MARK = "# Written by Telvanor, ";
// Used to read a unit back; ReminderServiceUnit writes the same text as a literal, so the two must
// stay alike.
constexpr std::string_view EXEC_START = "ExecStart=";

// The opening both of a reminder's units share: who wrote it, and its [Unit] section, whose
// condition keeps both from doing anything once the game is gone (the package removed): the
// timer does not start at the next login, the service does not run.
std::string UnitHeader(const std::string& idText, const std::filesystem::path& executable) {
    // A condition's path is not quoted, but systemd still expands % specifiers in it, so only % is
    // doubled: /opt/50%/game becomes /opt/50%%/game.
    std::string condition;
    for (const char c : executable.string()) {
        condition += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return std::string(UNIT_MARK) + "which removes it when reminder " + idText +
           " is shown or replaced.\n"
           "[Unit]\n"
           "Description=Telvanor reminder " +
           idText +
           "\n"
           "ConditionFileIsExecutable=" +
           condition + "\n\n";
}

}  // namespace

// For arguments after the program: systemd expands both $ variables and % specifiers there, so
// both are doubled.
std::string QuoteUnitArgument(std::string_view argument) {
    return QuoteForUnit(argument, "$%");
}

// The program's own path follows stricter rules than its arguments: it must be absolute, and
// quotes, backslashes and control characters give nullopt instead of an escape. A $ is left single
// here, since variables are not expanded in the program's path.
std::optional<std::string> QuoteUnitProgram(std::string_view path) {
    if (!path.starts_with('/')) {
        return std::nullopt;
    }
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            return std::nullopt;
        }
    }
    return QuoteForUnit(path, "%");
}

// Returns nullopt when the executable's path cannot stand in a unit. Otherwise the command line is
// the quoted program followed by notify --deliver, the id and the database path, each quoted by
// itself so that spaces in a path do not split it.
std::optional<std::string> ReminderServiceUnit(int id, const ReminderTimerSetup& timers) {
    std::optional<std::string> command = QuoteUnitProgram(timers.executable.string());
    if (!command) {
        return std::nullopt;
    }
    const std::string idText = std::to_string(id);
    for (const std::string& argument : {std::string("notify"), std::string("--deliver"), idText,
                                        std::string("--database"), timers.databaseFile.string()}) {
        *command += " " + QuoteUnitArgument(argument);
    }
    return UnitHeader(idText, timers.executable) +
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           *command + "\n";
}

// Persistent=true makes systemd run a time that passed while the timer was inactive, such as when
// the computer was off, once the timer is active again. AccuracySec=1s replaces the default leeway
// of a minute. WantedBy is what "systemctl enable" acts on.
std::string ReminderTimerUnit(int id, LocalDateTime fireTime,
                              const std::filesystem::path& executable) {
    const std::string idText = std::to_string(id);
    return UnitHeader(idText, executable) +
           "[Timer]\n"
           "OnCalendar=" +
           FormatLocalDateTime(fireTime) +
           "\n"
           "AccuracySec=1s\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

DesktopNotificationService::DesktopNotificationService(NotificationSchedule& schedule,
                                                       NotificationServer& server,
                                                       ProcessRunner& runner,
                                                       const WallClock& clock, DevelopmentLog& log,
                                                       ReminderTimerSetup timers)
    : schedule_(schedule),
      server_(server),
      runner_(runner),
      clock_(clock),
      log_(log),
      timers_(std::move(timers)) {}

// A deadline of now gives waiting work no time: if jobs remain they are dropped and a running
// command is told to stop. The thread is still joined, as it uses this object's members.
DesktopNotificationService::~DesktopNotificationService() {
    StopTimerThread(std::chrono::steady_clock::now());
}

// Does nothing if the thread already runs. The flags are reset so that a stopped service can be
// started again.
void DesktopNotificationService::StartTimerThread() {
    const std::lock_guard lock(jobsMutex_);
    if (!threaded_) {
        threaded_ = true;
        stopping_ = false;
        abandoning_ = false;
        thread_ = std::thread([this] { RunTimers(); });
    }
}

// Gives the thread until the deadline to finish its queued work, then abandons the rest. Calling
// it again after it has finished, or without a thread, does nothing.
void DesktopNotificationService::StopTimerThread(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(jobsMutex_);
    if (!threaded_) {
        return;
    }
    stopping_ = true;
    jobsChanged_.notify_all();
    // The predicate covers the job in hand (working_) as well as the queue, because a job leaves
    // jobs_ before it is carried out.
    const bool done = jobsChanged_.wait_until(
        lock, deadline, [this] { return !working_ && jobs_.empty() && !foreignCheck_; });
    if (!done) {
        abandoning_ = true;
        jobs_.clear();
        foreignCheck_ = false;
        jobsChanged_.notify_all();
    }
    // The lock is released before the join: the thread needs jobsMutex_ to finish its loop and
    // would otherwise never end.
    lock.unlock();
    if (!done) {
        // The thread may be waiting for a systemctl call; stopping that call lets the join below
        // return sooner.
        runner_.StopRunning();
        LogOnce(
            "notifications: systemd did not answer before the game closed; the reminder's "
            "timer is set at the next run");
    }
    thread_.join();
    lock.lock();
    threaded_ = false;
}

// Queues the wish for one reminder's timer: a time to set it, or nullopt to remove it. False means
// that no thread takes work, and the caller must do it itself. A newer wish replaces one still
// queued for the same id: 09:00 followed by 10:00 leaves only 10:00.
bool DesktopNotificationService::HandOver(int id, std::optional<LocalDateTime> fireTime) {
    const std::lock_guard lock(jobsMutex_);
    if (!threaded_ || abandoning_) {
        return false;
    }
    // A removal always goes ahead: a timer an earlier run set is not in timersSet_.
    const auto set = timersSet_.find(id);
    // Nothing needs doing if the timer is already set at this time. While the thread is busy with
    // this id, timersSet_ may be about to change and is not relied on, so the wish is queued.
    const bool asSet =
        fireTime && set != timersSet_.end() && set->second == *fireTime && busyWith_ != id;
    if (asSet) {
        jobs_.erase(id);  // a wish not carried out yet would change it
    } else {
        jobs_.insert_or_assign(id, fireTime);
        jobsChanged_.notify_all();
    }
    return true;
}

// The thread's loop takes one piece of work at a time, the check for foreign timers before the
// jobs, and runs it without jobsMutex_ so that HandOver does not wait for systemctl. After
// stopping_ it still empties the queue; abandoning_ ends it at the next turn.
void DesktopNotificationService::RunTimers() {
    std::unique_lock lock(jobsMutex_);
    for (;;) {
        jobsChanged_.wait(
            lock, [this] { return abandoning_ || stopping_ || foreignCheck_ || !jobs_.empty(); });
        if (abandoning_ || (!foreignCheck_ && jobs_.empty())) {
            break;  // stopping, with nothing left to do
        }
        working_ = true;
        if (foreignCheck_) {
            foreignCheck_ = false;
            lock.unlock();
            RemoveForeignTimersNow();
            lock.lock();
        } else {
            const auto [id, fireTime] = *jobs_.begin();
            jobs_.erase(jobs_.begin());
            // Set under the same lock that took the job out, so HandOver sees the id either queued
            // or busy.
            busyWith_ = id;
            lock.unlock();
            std::optional<std::string> problem;
            try {
                if (fireTime) {
                    problem = SetTimerNow(id, *fireTime);
                } else {
                    RemoveTimerNow(id);
                }
            } catch (const std::exception& error) {
                problem = error.what();
            }
            lock.lock();
            // After abandoning, the failure may only be the command that was stopped, so it is not
            // reported as a missing timer.
            if (fireTime && problem && !abandoning_) {
                // Said without holding the work's lock: it asks the notification server.
                lock.unlock();
                SayTimerProblem(id, *problem, false);
                lock.lock();
            }
        }
        working_ = false;
        busyWith_.reset();
        jobsChanged_.notify_all();
    }
    working_ = false;
    jobsChanged_.notify_all();
}

// Sets the timer and records the result in timersSet_. The record is erased on failure, so that a
// later request for the same time tries again instead of being skipped. timerMutex_ is released
// before jobsMutex_ is taken; the two are not held together here.
std::optional<std::string> DesktopNotificationService::SetTimerNow(int id, LocalDateTime fireTime) {
    std::optional<std::string> problem;
    {
        const std::lock_guard timers(timerMutex_);
        problem = ReplaceTimer(id, fireTime);
    }
    const std::lock_guard lock(jobsMutex_);
    if (problem) {
        timersSet_.erase(id);
    } else {
        timersSet_.insert_or_assign(id, fireTime);
    }
    return problem;
}

void DesktopNotificationService::RemoveTimerNow(int id) {
    {
        const std::lock_guard timers(timerMutex_);
        RemoveTimer(id);
    }
    const std::lock_guard lock(jobsMutex_);
    timersSet_.erase(id);
}

// Tells how much is lost without a timer. If the notification server answers, the reminder can
// still show while the game runs, which is only logged. If it does not, nothing can show it:
// `raise` then throws to the caller, while the worker thread passes false and logs.
void DesktopNotificationService::SayTimerProblem(int id, const std::string& timerProblem,
                                                 bool raise) {
    try {
        const std::lock_guard lock(serverMutex_);
        server_.Check();
    } catch (const NotificationError& error) {
        const std::string both = "no systemd user timer to show it while the game is closed (" +
                                 timerProblem + ") and no notification server to show it (" +
                                 error.what() + ")";
        if (raise) {
            throw NotificationError(both);
        }
        LogOnce("notifications: reminder " + std::to_string(id) + " cannot be shown: " + both);
        return;
    }
    LogOnce("notifications: reminder " + std::to_string(id) +
            " shows only while the game runs: no systemd user timer (" + timerProblem + ")");
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    const std::lock_guard lock(mutex_);
    // The desktop's notification servers have no channels: the channel is kept for the name
    // and urgency its notifications are shown with.
    schedule_.KeepChannel(channel);
}

void DesktopNotificationService::RemoveDisplayedNotifications() {
    const std::lock_guard lock(mutex_);
    for (const ShownNotification& shown : schedule_.Shown()) {
        // Each notification is forgotten only after its close succeeded, so a failure halfway
        // leaves the unclosed ones recorded.
        try {
            const std::lock_guard asking(serverMutex_);
            server_.Close(shown);
        } catch (const NotificationError& error) {
            // Kept for the next start; nothing can be shown without the bus either.
            LogOnce(std::string("notifications: cannot close the shown reminders: ") +
                    error.what());
            return;
        }
        schedule_.ForgetShown(shown);
    }
}

// Throws NotificationError for an unknown channel before anything is stored. When the thread takes
// the timer, a later failure is only logged; when it is set here, SayTimerProblem may throw, with
// the reminder already in the schedule.
void DesktopNotificationService::Schedule(std::string_view channelId, int id,
                                          const Notification& notification) {
    {
        const std::lock_guard lock(mutex_);
        if (!schedule_.Channel(channelId)) {
            throw NotificationError("no channel \"" + std::string(channelId) + "\"");
        }
        schedule_.Put(id, channelId, notification);
    }
    if (HandOver(id, notification.fireTime)) {
        return;
    }
    {
        const std::lock_guard lock(jobsMutex_);
        const auto set = timersSet_.find(id);
        if (set != timersSet_.end() && set->second == notification.fireTime) {
            return;  // its timer is at that time already
        }
    }
    if (const std::optional<std::string> timerProblem = SetTimerNow(id, notification.fireTime)) {
        SayTimerProblem(id, *timerProblem, true);
    }
}

// Returns nullopt on success, else the reason. The caller holds timerMutex_. The checks come
// before the old timer is stopped, so an early return leaves systemd and the files untouched.
std::optional<std::string> DesktopNotificationService::ReplaceTimer(int id,
                                                                    LocalDateTime fireTime) {
    if (timers_.systemctl.empty()) {
        return "systemctl is not installed";
    }
    if (timers_.executable.empty()) {
        return "the game's own executable cannot be found";
    }
    if (timers_.unitFolder.empty()) {
        return "no folder for systemd user units: neither XDG_CONFIG_HOME nor HOME is set to an "
               "absolute path";
    }
    const std::optional<std::string> service = ReminderServiceUnit(id, timers_);
    if (!service) {
        return "systemd refuses the game's path " + timers_.executable.string() +
               " as a program: it holds a quote, a backslash or a control character";
    }
    const std::string unit = ReminderUnitName(id);
    // The old timer stops first, so that the new one starts from its own time: this game's
    // persistent one, or a transient one an older version set, which would hide the files.
    // There may be none at all, so the answer is not needed.
    Systemctl({"stop", unit + ".timer", unit + ".service"});
    std::optional<std::string> problem = WriteTimer(id, *service, fireTime);
    if (problem) {
        RemoveTimer(id);  // no stale timer at the next login
    }
    return problem;
}

// Writes both units, has systemd reload them, then enables and starts the timer; the first failure
// ends it, and ReplaceTimer clears up. The reload must precede enabling, or the manager could work
// from the units it loaded before.
std::optional<std::string> DesktopNotificationService::WriteTimer(int id,
                                                                  const std::string& service,
                                                                  LocalDateTime fireTime) {
    const std::string unit = ReminderUnitName(id);
    std::error_code error;
    // The folders made here are remembered, so that a timer that cannot be set leaves no
    // empty systemd folder behind.
    std::vector<std::filesystem::path> missing;
    // Walks up to the first folder that exists. If only /home/u/.config does, the list for
    // /home/u/.config/systemd/user is "user", then "systemd": deepest first, the order
    // RemoveMadeFolders needs.
    for (std::filesystem::path folder = timers_.unitFolder;
         !folder.empty() && folder != folder.parent_path() &&
         !std::filesystem::exists(folder, error);
         folder = folder.parent_path()) {
        missing.push_back(folder);
    }
    std::filesystem::create_directories(timers_.unitFolder, error);
    if (error) {
        return "cannot make " + timers_.unitFolder.string() + " (" + error.message() + ")";
    }
    madeFolders_.insert(madeFolders_.end(), missing.begin(), missing.end());
    // Each file is replaced whole, so the user manager never reads half a unit.
    const std::pair<std::string, std::string> files[] = {
        {unit + ".service", service},
        {unit + ".timer", ReminderTimerUnit(id, fireTime, timers_.executable)},
    };
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = timers_.unitFolder / name;
        if (const std::optional<std::string> problem = WriteFileReplacing(path, text)) {
            return "cannot write " + path.string() + ": " + *problem;
        }
    }
    if (std::optional<std::string> problem = Systemctl({"daemon-reload"})) {
        return problem;
    }
    // Enabled (timers.target wants it) so that it is there again after a logout or a reboot.
    return Systemctl({"enable", "--now", unit + ".timer"});
}

// The caller holds timerMutex_. The timer is disabled while its file still exists, then both files
// go, then systemd reloads to forget them. Failures do not stop the later steps, so the files are
// removed even if systemctl fails.
void DesktopNotificationService::RemoveTimer(int id) {
    if (timers_.unitFolder.empty()) {
        return;
    }
    const std::string unit = ReminderUnitName(id);
    const std::filesystem::path service = timers_.unitFolder / (unit + ".service");
    const std::filesystem::path timer = timers_.unitFolder / (unit + ".timer");
    std::error_code error;
    if (!std::filesystem::exists(timer, error) && !std::filesystem::exists(service, error)) {
        RemoveMadeFolders();
        return;  // none set, or an older version's transient one, which goes by itself
    }
    // Only the timer is stopped: `telvanor notify` removes it from inside the service, which
    // ends by itself.
    if (!timers_.systemctl.empty()) {
        Systemctl({"disable", "--now", unit + ".timer"});
    }
    for (const std::filesystem::path& path : {timer, service}) {
        std::filesystem::remove(path, error);
        if (error) {
            LogOnce("notifications: cannot remove " + path.string() + ": " + error.message());
        }
    }
    if (!timers_.systemctl.empty()) {
        Systemctl({"daemon-reload"});
    }
    RemoveMadeFolders();
}

// A folder that cannot be removed yet stays in the list and is tried again at a later removal.
// With "user" before "systemd", emptying the first can make the second removable in the same pass.
void DesktopNotificationService::RemoveMadeFolders() {
    // Deepest first; a folder that holds anything (another unit) stays.
    std::vector<std::filesystem::path> kept;
    for (const std::filesystem::path& folder : madeFolders_) {
        std::error_code error;
        if (!std::filesystem::is_empty(folder, error) || error ||
            !std::filesystem::remove(folder, error)) {
            kept.push_back(folder);
        }
    }
    madeFolders_ = std::move(kept);
}

// With a thread running, only a flag is set, so repeated calls before the thread gets to it lead
// to one check.
void DesktopNotificationService::RemoveForeignTimers() {
    {
        const std::lock_guard lock(jobsMutex_);
        if (threaded_ && !abandoning_) {
            foreignCheck_ = true;
            jobsChanged_.notify_all();
            return;
        }
    }
    RemoveForeignTimersNow();
}

// Finds service files this program wrote that start another executable, for instance after the
// game moved from /opt/a/game to /opt/b/game. The ids are collected first and handled after the
// listing, because handling them changes the folder being read.
void DesktopNotificationService::RemoveForeignTimersNow() {
    const std::optional<std::string> program = QuoteUnitProgram(timers_.executable.string());
    if (timers_.unitFolder.empty() || !program) {
        return;
    }
    std::set<int> foreign;
    try {
        for (const auto& entry : std::filesystem::directory_iterator(timers_.unitFolder)) {
            const std::string stem = entry.path().stem().string();
            if (entry.path().extension() != ".service" || !stem.starts_with(UNIT_PREFIX)) {
                continue;
            }
            const std::optional<int> id =
                ParseWholeNumber<int>(std::string_view(stem).substr(UNIT_PREFIX.size()));
            // Only the exact spelling counts: if "07" were read as 7, its name would differ from
            // the file's, and acting on 7 would touch another unit.
            if (!id || ReminderUnitName(*id) != stem) {
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            bool ours = false;
            std::string execStart;
            while (std::getline(in, line)) {
                ours = ours || line.starts_with(UNIT_MARK);
                if (line.starts_with(EXEC_START)) {
                    execStart = line.substr(EXEC_START.size());
                }
            }
            // The quoted program is compared together with the space before the first argument,
            // the form ReminderServiceUnit writes. A marked file without an ExecStart line counts
            // as foreign too.
            if (ours && !execStart.starts_with(*program + " ")) {
                foreign.insert(*id);
            }
        }
    } catch (const std::filesystem::filesystem_error& error) {
        // A missing unit folder just means that no timers were set; other errors are logged. Ids
        // found before an error are still handled below.
        if (error.code() != std::errc::no_such_file_or_directory) {
            LogOnce(std::string("notifications: cannot look at the old reminders: ") +
                    error.what());
        }
    }
    for (const int id : foreign) {
        try {
            // A reminder of this game's schedule gets its timer back, starting this game; any
            // other goes with its files.
            std::optional<ScheduledNotification> pending;
            {
                const std::lock_guard lock(mutex_);
                pending = schedule_.Pending(id);
            }
            if (pending) {
                if (const std::optional<std::string> problem =
                        SetTimerNow(id, pending->notification.fireTime)) {
                    LogOnce("notifications: cannot set reminder " + std::to_string(id) +
                            "'s timer again: " + *problem);
                }
            } else {
                RemoveTimerNow(id);
            }
        } catch (const std::exception& failure) {
            LogOnce(std::string("notifications: cannot set the old reminders right: ") +
                    failure.what());
        }
    }
}

// Runs systemctl for the user's manager and returns nullopt on success. `arguments` must not be
// empty, as the first one names the command in the message: a failed reload reads "systemctl
// --user daemon-reload exited with status 1", followed by the first line of its output, if any.
std::optional<std::string> DesktopNotificationService::Systemctl(
    std::vector<std::string> arguments) {
    std::vector<std::string> command = {timers_.systemctl.string(), "--user", "--quiet"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runner_.Run(command);
    if (result.Succeeded()) {
        return std::nullopt;
    }
    if (!result.started) {
        return result.problem;
    }
    const std::string what = "systemctl --user " + arguments.front();
    if (!result.problem.empty()) {
        return what + ": " + result.problem;
    }
    const std::string said = FirstLine(result.output);
    return what + " exited with status " + std::to_string(result.exitStatus) +
           (said.empty() ? std::string() : ": " + said);
}

// Deliver gives up mutex_ while it shows a reminder, so deliveryMutex_ is what keeps two
// deliveries from both finding the same one unshown.
Delivery DesktopNotificationService::DeliverIfDue(int id) {
    const std::lock_guard delivering(deliveryMutex_);
    return Deliver(id);
}

// The caller holds deliveryMutex_. The result is Unknown without a pending reminder, NotDue before
// its time, Failed when the server refuses, which leaves the schedule as it is for another try,
// and Shown otherwise.
Delivery DesktopNotificationService::Deliver(int id) {
    std::unique_lock lock(mutex_);
    const std::optional<ScheduledNotification> pending = schedule_.Pending(id);
    if (!pending) {
        return {DeliveryOutcome::Unknown, {}, {}};
    }
    const LocalDateTime fireTime = pending->notification.fireTime;
    // A reminder for 09:00 is not due at 08:59 and is due from 09:00 on.
    if (fireTime > clock_.LocalNow()) {
        return {DeliveryOutcome::NotDue, fireTime, {}};
    }
    // The time is part of the key, so a reminder shown at 09:00 and then set again for 10:00
    // counts as a new one.
    const std::pair<int, LocalDateTime> key{id, fireTime};
    if (delivered_.contains(key)) {
        return {DeliveryOutcome::Shown, fireTime, {}};  // shown, but the schedule kept it
    }
    NotificationChannel channel;
    if (std::optional<NotificationChannel> kept = schedule_.Channel(pending->channelId)) {
        channel = std::move(*kept);
    } else {
        // A channel the schedule does not know is replaced by one named after its id, so the
        // reminder is still shown.
        channel.id = pending->channelId;
        channel.name = pending->channelId;
    }
    // The session bus may take seconds to answer: the game's own calls (a pause reschedules)
    // never wait for it.
    lock.unlock();
    ShownNotification shown;
    try {
        const std::lock_guard asking(serverMutex_);
        shown = server_.Show(channel, pending->notification, id);
    } catch (const NotificationError& error) {
        return {DeliveryOutcome::Failed, fireTime, error.what()};
    }
    lock.lock();
    // Remembered first: should the database refuse the writes below, the reminder must still
    // not show again every few seconds.
    delivered_.insert(key);
    schedule_.RecordShown(shown);
    // Taken off the schedule unless the game set it again meanwhile, at another time.
    const std::optional<ScheduledNotification> now = schedule_.Pending(id);
    // If 09:00 was shown while the game moved the reminder to 10:00, the times differ, and both
    // the new entry and its timer stay.
    if (now && now->notification.fireTime == fireTime) {
        schedule_.Remove(id);
        if (!HandOver(id, std::nullopt)) {
            RemoveTimerNow(id);
        }
    }
    return {DeliveryOutcome::Shown, fireTime, {}};
}

// Shows the reminders due now, one after the other. The list is taken under mutex_, which is
// released before Deliver takes it again; Deliver looks each id up anew, so one cancelled
// meanwhile comes back as Unknown and is passed over.
void DesktopNotificationService::DeliverDue() {
    const std::lock_guard delivering(deliveryMutex_);
    try {
        std::vector<int> due;
        {
            const std::lock_guard lock(mutex_);
            due = schedule_.DueAt(clock_.LocalNow());
        }
        for (int id : due) {
            const Delivery delivery = Deliver(id);
            if (delivery.outcome == DeliveryOutcome::Failed) {
                LogOnce("notifications: cannot show reminder " + std::to_string(id) + ": " +
                        delivery.problem);
                return;  // the others would fail the same way
            }
        }
    } catch (const std::exception& error) {
        LogOnce(std::string("notifications: cannot deliver the due reminders: ") + error.what());
    }
}

// Drops due reminders without showing them, together with their timers. Without a thread to take
// the removals, systemctl runs here with mutex_ held.
void DesktopNotificationService::ClearDue() {
    const std::lock_guard lock(mutex_);
    try {
        for (int id : schedule_.DueAt(clock_.LocalNow())) {
            schedule_.Remove(id);
            if (!HandOver(id, std::nullopt)) {
                RemoveTimerNow(id);
            }
        }
    } catch (const std::exception& error) {
        LogOnce(std::string("notifications: cannot clear the due reminders: ") + error.what());
    }
}

// Compares with the previous line only: a failure repeated at each attempt is logged once, but the
// lines A, B, A are logged three times. It has its own mutex because callers may hold other locks
// or run on the worker thread.
void DesktopNotificationService::LogOnce(const std::string& line) {
    const std::lock_guard lock(logMutex_);
    if (line != lastLogged_) {
        log_.Warn(line);
        lastLogged_ = line;
    }
}

}  // namespace telvanor
