/*
 * Turns a reminder id from the command line into one delivery attempt and reports the outcome as a
 * line of text and an exit status. RunNotify checks the arguments, picks the database file and
 * builds the real clock, notification server and process runner. DeliverReminder then opens the
 * database, sets up the schedule and the service on it, and maps the service's outcome to a
 * status. A storage error ends as a message on `err` and a failed status, unless it says that the
 * database is in use.
 */
#include "app/notify_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/arguments.h"
#include "app/commands.h"
#include "delivery/process_runner.h"
#include "delivery/session_bus_notifications.h"
#include "platform/echo_text.h"
#include "platform/whole_number.h"
#include "storage/data_location.h"
#include "storage/database.h"
#include "storage/notification_schedule.h"
#include "storage/storage_error.h"

namespace telvanor {

namespace {

// Built once, on the first call, and shared by parsing, usage errors and help, so that all three
// describe the same options.
const CommandSpec& NotifySpec() {
    static const CommandSpec spec = {
        "telvanor notify",
        {"--deliver=ID [OPTION]..."},
        "Shows reminder ID through the desktop's notification server if it is due, and takes it\n"
        "off the schedule. The systemd user timer the game sets for each reminder runs this at\n"
        "the reminder's time; while the game runs, the game shows its reminders itself.\n",
        {{"deliver", "ID", "the reminder's id (needed)"},
         {"database", "FILE",
          "the game's database (default:\n$XDG_DATA_HOME/telvanor/telvanor.db)"}},
    };
    return spec;
}

}  // namespace

int DeliverReminder(int id, const std::filesystem::path& databaseFile, NotificationServer& server,
                    ProcessRunner& runner, const ReminderTimerSetup& timers, const WallClock& clock,
                    std::ostream& out, std::ostream& err) {
    const std::string name = "reminder " + std::to_string(id);
    std::error_code error;
    // A missing file leaves `error` clear. If the check itself fails, such as in a folder that may
    // not be searched, `error` is set and the code goes on, so that opening the database decides
    // what is reported.
    if (!std::filesystem::exists(databaseFile, error) && !error) {
        // No progress file, so nothing was scheduled; do not make an empty one.
        out << "telvanor notify: no " << name << " is scheduled\n";
        return EXIT_OK;
    }
    try {
        std::shared_ptr<Database> database;
        // The inner try covers only the opening. A refusal for any reason but "in use" is thrown
        // again and lands in the outer handler, which prints it.
        try {
            database = std::make_shared<Database>(databaseFile);
        } catch (const StorageError& refused) {
            if (refused.InUse()) {
                out << "telvanor notify: the game is running and shows " << name << " itself\n";
                return EXIT_OK;
            }
            throw;
        }
        NotificationSchedule schedule(database);
        StreamDevelopmentLog log(err);
        // The service works on the schedule and the log, so both are declared before it and are
        // destroyed after it.
        DesktopNotificationService service(schedule, server, runner, clock, log, timers);
        const Delivery delivery = service.DeliverIfDue(id);
        switch (delivery.outcome) {
            case DeliveryOutcome::Shown:
                out << "telvanor notify: showed " << name << '\n';
                return EXIT_OK;
            case DeliveryOutcome::NotDue:
                out << "telvanor notify: " << name << " is not due until "
                    << FormatLocalDateTime(delivery.fireTime) << '\n';
                return EXIT_OK;
            case DeliveryOutcome::Unknown:
                out << "telvanor notify: no " << name << " is scheduled\n";
                return EXIT_OK;
            case DeliveryOutcome::Failed:
                err << "telvanor notify: cannot show " << name << " (" << delivery.problem
                    << "); it stays scheduled until the game next starts\n";
                return EXIT_FAILED;
        }
    } catch (const StorageError& failure) {
        err << "telvanor notify: " << EchoMessage(failure.what()) << '\n';
    }
    // Reached after a StorageError has been reported; the outcomes listed in the switch have each
    // returned already.
    return EXIT_FAILED;
}

int RunNotify(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const std::optional<ParsedArguments> parsed = ParseArguments(NotifySpec(), args, err);
    if (!parsed) {
        return EXIT_BAD_INPUT;
    }
    // Answered before the id is looked at, so --help works without --deliver and even beside a
    // malformed id.
    if (parsed->Has("help")) {
        PrintHelp(NotifySpec(), out);
        return EXIT_OK;
    }
    std::optional<int> id;
    if (const std::optional<std::string> text = parsed->Value("deliver")) {
        id = ParseWholeNumber<int>(*text);
        if (!id) {
            ReportUsageError(
                NotifySpec(),
                "the reminder's id must be a whole number, not '" + EchoText(*text) + "'", err);
            return EXIT_BAD_INPUT;
        }
    }
    const std::optional<std::string> databaseText = parsed->Value("database");
    const std::optional<std::filesystem::path> databaseFile =
        databaseText ? std::optional<std::filesystem::path>(*databaseText) : std::nullopt;
    // Catches a command line without --deliver. An id that is not a whole number, such as
    // `--deliver=x`, has already returned above with its own message.
    if (!id) {
        err << "telvanor notify: say which reminder with --deliver ID; see telvanor notify "
               "--help\n";
        return EXIT_BAD_INPUT;
    }
    try {
        const SystemWallClock clock;
        SessionBusNotificationServer server;
        SpawnProcessRunner runner;
        // The chosen file is used twice, as the database to open and as the input of
        // SystemTimerSetup, so both work with the same path.
        const std::filesystem::path file = databaseFile ? *databaseFile : DefaultDatabaseFile();
        return DeliverReminder(*id, file, server, runner, SystemTimerSetup(file), clock, out, err);
    } catch (const StorageError& failure) {  // no data folder to look in
        err << "telvanor notify: " << EchoMessage(failure.what()) << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace telvanor
