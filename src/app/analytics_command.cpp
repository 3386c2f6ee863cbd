#include "app/analytics_command.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "delivery/analytics_sender.h"
#include "platform/wall_clock.h"
#include "storage/analytics_outbox.h"
#include "storage/data_location.h"
#include "storage/database.h"

namespace telvanor {

namespace {

constexpr std::string_view USAGE =
    "Usage: telvanor analytics status|dump|flush [--config FILE] [--database FILE]\n"
    "\n"
    "  status  how many events wait in the outbox, the oldest of them and how many were\n"
    "          dropped past the cap\n"
    "  dump    every waiting event as one JSON object a line, oldest first\n"
    "  flush   send every waiting event to the collector of the settings now; exits 1 when\n"
    "          the collector did not take them all\n"
    "\n"
    "  --config FILE    the settings file (default: $XDG_CONFIG_HOME/telvanor/settings.toml)\n"
    "  --database FILE  the game's database (default: $XDG_DATA_HOME/telvanor/telvanor.db)\n";

std::string FormatUtc(std::int64_t microseconds) {
    const std::time_t seconds = static_cast<std::time_t>(microseconds / 1000000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

int Status(AnalyticsOutbox& outbox, const GameSettings& settings, std::ostream& out) {
    out << "events waiting: " << outbox.Count() << '\n';
    const auto oldest = outbox.Oldest(1);
    if (!oldest.empty()) {
        out << "oldest: " << FormatUtc(oldest[0].timeMicroseconds) << ", " << oldest[0].service
            << ' ' << oldest[0].kind << ' ' << oldest[0].name << " (" << oldest[0].id << ")\n";
    }
    out << "dropped past the cap: " << outbox.Dropped() << '\n';
    out << "collector: "
        << (settings.collectorAddress.empty() ? std::string("none set") : settings.collectorAddress)
        << '\n';
    return EXIT_OK;
}

int Dump(AnalyticsOutbox& outbox, std::ostream& out) {
    for (const OutboxEvent& event : outbox.Oldest(static_cast<std::size_t>(outbox.Count()))) {
        out << ToJson(event) << '\n';
    }
    return EXIT_OK;
}

int Flush(AnalyticsOutbox& outbox, const GameSettings& settings, std::ostream& out,
          std::ostream& err) {
    if (settings.collectorAddress.empty()) {
        err << "telvanor analytics: no collector address is set ([analytics] collector in the "
               "settings file); the events stay in the outbox\n";
        return EXIT_FAILED;
    }
    SenderOptions options;
    options.collectorAddress = settings.collectorAddress;
    std::int64_t sent = 0;
    // Bounded: one pass over what is waiting now, plus one for events that came meanwhile.
    const std::int64_t batches = outbox.Count() / static_cast<std::int64_t>(options.batchSize) + 2;
    for (std::int64_t n = 0; n < batches && outbox.Count() > 0; ++n) {
        const BatchResult result = SendOneBatch(outbox, options);
        if (!result.accepted) {
            err << "telvanor analytics: the collector did not take a batch (" << result.problem
                << "); sent " << sent << " events, " << outbox.Count() << " wait\n";
            return EXIT_FAILED;
        }
        sent += static_cast<std::int64_t>(result.events);
    }
    out << "sent " << sent << " events; " << outbox.Count() << " wait\n";
    return EXIT_OK;
}

}  // namespace

int RunAnalytics(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << USAGE;
        return EXIT_OK;
    }
    if (args.empty()) {
        err << "telvanor analytics: say status, dump or flush; see telvanor analytics --help\n";
        return EXIT_BAD_INPUT;
    }
    const std::string_view action = args[0];
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> databaseFile;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--config" && args[i] != "--database")) {
            err << "telvanor analytics: unexpected '" << args[i]
                << "'; see telvanor analytics --help\n";
            return EXIT_BAD_INPUT;
        }
        (args[i] == "--config" ? config : databaseFile) = std::filesystem::path(args[i + 1]);
    }
    if (action != "status" && action != "dump" && action != "flush") {
        err << "telvanor analytics: unknown action '" << action
            << "'; see telvanor analytics --help\n";
        return EXIT_BAD_INPUT;
    }
    const std::optional<GameSettings> settings = LoadSettings(config, err);
    if (!settings) {
        return EXIT_BAD_INPUT;
    }
    try {
        const std::filesystem::path file = databaseFile ? *databaseFile : DefaultDatabaseFile();
        // Only the game makes a progress file: a mistyped path must not become a new one.
        std::error_code missing;
        if (!std::filesystem::exists(file, missing) && !missing) {
            err << "telvanor analytics: " << file.string()
                << ": no such file; say the game's progress file with --database\n";
            return EXIT_BAD_INPUT;
        }
        const SystemWallClock clock;
        AnalyticsOutbox outbox(std::make_shared<Database>(file), clock);
        if (action == "status") {
            return Status(outbox, *settings, out);
        }
        if (action == "dump") {
            return Dump(outbox, out);
        }
        return Flush(outbox, *settings, out, err);
    } catch (const StorageError& error) {
        err << "telvanor analytics: " << error.what() << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace telvanor
