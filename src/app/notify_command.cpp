#include "app/notify_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "delivery/process_runner.h"
#include "delivery/session_bus_notifications.h"
#include "platform/whole_number.h"
#include "storage/data_location.h"
#include "storage/database.h"
#include "storage/notification_schedule.h"
#include "storage/storage_error.h"

namespace telvanor {

namespace {

constexpr std::string_view USAGE =
    "Usage: telvanor notify --deliver ID [--database FILE]\n"
    "\n"
    "Shows reminder ID through the desktop's notification server if it is due, and takes it\n"
    "off the schedule. The systemd user timer the game sets for each reminder runs this at\n"
    "the reminder's time; while the game runs, the game shows its reminders itself.\n"
    "\n"
    "  --deliver ID     the reminder's id\n"
    "  --database FILE  the game's database (default: $XDG_DATA_HOME/telvanor/telvanor.db)\n";

}  // namespace

int DeliverReminder(int id, const std::filesystem::path& databaseFile, NotificationServer& server,
                    const WallClock& clock, std::ostream& out, std::ostream& err) {
    const std::string name = "reminder " + std::to_string(id);
    std::error_code error;
    if (!std::filesystem::exists(databaseFile, error) && !error) {
        // No progress file, so nothing was scheduled; do not make an empty one.
        out << "telvanor notify: no " << name << " is scheduled\n";
        return EXIT_OK;
    }
    try {
        std::shared_ptr<Database> database;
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
        SpawnProcessRunner runner;
        StreamDevelopmentLog log(err);
        DesktopNotificationService service(schedule, server, runner, clock, log,
                                           SystemTimerSetup(databaseFile));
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
                    << "); it stays scheduled and the game shows it when it next starts\n";
                return EXIT_FAILED;
        }
    } catch (const StorageError& failure) {
        err << "telvanor notify: " << failure.what() << '\n';
    }
    return EXIT_FAILED;
}

int RunNotify(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << USAGE;
        return EXIT_OK;
    }
    std::optional<int> id;
    std::optional<std::filesystem::path> databaseFile;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--deliver" && args[i] != "--database")) {
            err << "telvanor notify: unexpected '" << args[i] << "'; see telvanor notify --help\n";
            return EXIT_BAD_INPUT;
        }
        if (args[i] == "--database") {
            databaseFile = std::filesystem::path(args[i + 1]);
            continue;
        }
        id = ParseWholeNumber<int>(args[i + 1]);
        if (!id) {
            err << "telvanor notify: the reminder's id must be a whole number, not '" << args[i + 1]
                << "'\n";
            return EXIT_BAD_INPUT;
        }
    }
    if (!id) {
        err << "telvanor notify: say which reminder with --deliver ID; see telvanor notify "
               "--help\n";
        return EXIT_BAD_INPUT;
    }
    try {
        const SystemWallClock clock;
        SessionBusNotificationServer server;
        return DeliverReminder(*id, databaseFile ? *databaseFile : DefaultDatabaseFile(), server,
                               clock, out, err);
    } catch (const StorageError& failure) {  // no data folder to look in
        err << "telvanor notify: " << failure.what() << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace telvanor
