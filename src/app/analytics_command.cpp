/*
 * Reports on, prints or sends the analytics events that wait in the outbox of the game's database.
 * RunAnalytics parses the command line in two steps: first the group, up to the action's name,
 * then the remaining words against that action's own spec. It loads the settings, opens the
 * database and hands the outbox to Status, Dump or Flush, whose return value becomes the exit
 * status. The settings are read before the action is chosen, so a bad settings file stops status
 * and dump as well as flush.
 */
#include "app/analytics_command.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "delivery/analytics_sender.h"
#include "platform/echo_text.h"
#include "platform/wall_clock.h"
#include "storage/analytics_outbox.h"
#include "storage/data_location.h"
#include "storage/database.h"

namespace telvanor {

namespace {

// The options that status, dump and flush have in common. Each action's spec copies this list, so
// an entry added here reaches all three.
const std::vector<OptionSpec>& StoreOptions() {
    static const std::vector<OptionSpec> options = {
        {"config", "FILE", "the settings file (default:\n$XDG_CONFIG_HOME/telvanor/settings.toml)"},
        {"database", "FILE", "the game's database (default:\n$XDG_DATA_HOME/telvanor/telvanor.db)"},
    };
    return options;
}

// The group takes no options of its own besides --help: --config and --database go after the
// action's name, as in `telvanor analytics dump --database=FILE`.
const CommandSpec& AnalyticsSpec() {
    static const CommandSpec spec = {
        "telvanor analytics",
        {"status|dump|flush [--config=FILE] [--database=FILE]"},
        "The outbox of analytics events that wait for the collector.\n",
        {},
        {
            {"status",
             "how many events wait, the oldest of them, how many were dropped and\n"
             "refused"},
            {"dump", "every waiting event as one JSON object a line, oldest first"},
            {"flush", "send every waiting event to the collector of the settings now"},
        },
    };
    return spec;
}

// `action` must be a name that FindSubcommand has accepted, because whatever is neither status nor
// dump is taken as flush. A new action in AnalyticsSpec therefore needs its own case here and in
// RunAnalytics, or it would send the events.
const CommandSpec& ActionSpec(std::string_view action) {
    static const CommandSpec status = {
        "telvanor analytics status",
        {"[--config=FILE] [--database=FILE]"},
        "How many events wait in the outbox, the oldest of them, how many were dropped past\n"
        "the cap, and the collector they go to.\n",
        StoreOptions(),
    };
    // A separate copy of the shared list, so that --rejected is known to dump alone; after status
    // or flush the parser reports it as an unknown option.
    static const std::vector<OptionSpec> dumpOptions = [] {
        std::vector<OptionSpec> options = StoreOptions();
        options.push_back(
            {"rejected", "", "the events the collector refused, each with its HTTP\nstatus"});
        return options;
    }();
    static const CommandSpec dump = {
        "telvanor analytics dump",
        {"[--rejected] [--config=FILE] [--database=FILE]"},
        "Every waiting event as one JSON object a line, oldest first; with --rejected, the\n"
        "events the collector refused for good.\n",
        dumpOptions,
    };
    static const CommandSpec flush = {
        "telvanor analytics flush",
        {"[--config=FILE] [--database=FILE]"},
        "Sends every waiting event to the collector of the settings now; exits 1 when the\n"
        "collector did not take them all.\n",
        StoreOptions(),
    };
    return action == "status" ? status : action == "dump" ? dump : flush;
}

// The division drops the fraction of a second: 1500000 becomes 1 and prints as "1970-01-01
// 00:00:01 UTC". gmtime_r writes into the local `parts`, not into a buffer shared with other
// callers.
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
    // An empty outbox has no first element to read, so the "oldest" line is left out.
    if (!oldest.empty()) {
        out << "oldest: " << FormatUtc(oldest[0].timeMicroseconds) << ", " << oldest[0].service
            << ' ' << oldest[0].kind << ' ' << oldest[0].name << " (" << oldest[0].id << ")\n";
    }
    out << "dropped past the cap: " << outbox.Dropped() << '\n';
    out << "rejected by the collector: " << outbox.RejectedCount() << '\n';
    out << "collector: "
        << (settings.collectorAddress.empty() ? std::string("none set") : settings.collectorAddress)
        << '\n';
    return EXIT_OK;
}

int Dump(AnalyticsOutbox& outbox, bool rejected, std::ostream& out) {
    // Oldest needs a limit, and the current count serves as one that takes in the whole queue.
    const std::vector<OutboxEvent> events =
        rejected ? outbox.Rejected() : outbox.Oldest(static_cast<std::size_t>(outbox.Count()));
    for (const OutboxEvent& event : events) {
        out << ToJson(event) << '\n';
    }
    return EXIT_OK;
}

int Flush(AnalyticsOutbox& outbox, const GameSettings& settings, std::ostream& out,
          std::ostream& err) {
    // Checked before the outbox is touched, so a missing address fails even when nothing waits.
    if (settings.collectorAddress.empty()) {
        err << "telvanor analytics: no collector address is set ([analytics] collector in the "
               "settings file); the events stay in the outbox\n";
        return EXIT_FAILED;
    }
    SenderOptions options;
    options.collectorAddress = settings.collectorAddress;
    std::int64_t sent = 0;
    std::int64_t rejected = 0;
    std::size_t batchSize = options.batchSize;
    // Bounded: one pass over what is waiting now, plus one for events that came meanwhile, and
    // a pass for each halving of the batch after a 413.
    std::int64_t batches = outbox.Count() / static_cast<std::int64_t>(options.batchSize) + 2;
    // With 250 events waiting and a batch size of 100, the bound starts at 250 / 100 + 2 = 4
    // passes: three for the events and one spare. Without it, a game that keeps adding events
    // could hold the loop open; an empty outbox ends it early.
    for (std::int64_t n = 0; n < batches && outbox.Count() > 0; ++n) {
        const BatchResult result = SendOneBatch(outbox, options, nullptr, batchSize);
        if (result.tooLarge) {
            // The smaller size holds for the rest of the run, and never drops below one event.
            batchSize = std::max<std::size_t>(batchSize / 2, 1);
            // The bound is worked out again, since smaller batches need more passes. With 250
            // events waiting and the size cut to 50 at n = 0, it becomes 0 + 2 + 5 = 7, which
            // leaves passes 1 to 6.
            batches = n + 2 + outbox.Count() / static_cast<std::int64_t>(batchSize);
            continue;
        }
        if (result.rejected) {
            err << "telvanor analytics: the collector refused " << result.events << " events ("
                << result.problem << "); they are set aside (analytics dump --rejected)\n";
            rejected += static_cast<std::int64_t>(result.events);
            // A refusal concerns this batch alone, so the loop goes on to the next one and the
            // exit status records the failure at the end.
            continue;
        }
        // Any other failure ends the run at once; the message counts what earlier passes sent and
        // what still waits.
        if (!result.accepted) {
            err << "telvanor analytics: the collector did not take a batch (" << result.problem
                << "); sent " << sent << " events, " << outbox.Count() << " wait\n";
            return EXIT_FAILED;
        }
        sent += static_cast<std::int64_t>(result.events);
    }
    out << "sent " << sent << " events; " << outbox.Count() << " wait";
    if (rejected > 0) {
        out << "; " << rejected << " refused and set aside";
    }
    out << '\n';
    return rejected > 0 ? EXIT_FAILED : EXIT_OK;
}

}  // namespace

int RunAnalytics(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const std::optional<ParsedArguments> group = ParseArguments(AnalyticsSpec(), args, err);
    if (!group) {
        return EXIT_BAD_INPUT;
    }
    if (group->Has("help")) {
        PrintHelp(AnalyticsSpec(), out);
        return EXIT_OK;
    }
    if (group->rest.empty()) {
        ReportUsageError(AnalyticsSpec(), "say status, dump or flush", err);
        return EXIT_BAD_INPUT;
    }
    const std::optional<std::string_view> found =
        FindSubcommand(AnalyticsSpec(), group->rest[0], err);
    if (!found) {
        return EXIT_BAD_INPUT;
    }
    const std::string_view action = *found;
    const CommandSpec& spec = ActionSpec(action);
    const std::optional<ParsedArguments> parsed = ParseArguments(spec, group->rest.subspan(1), err);
    if (!parsed) {
        return EXIT_BAD_INPUT;
    }
    if (parsed->Has("help")) {
        PrintHelp(spec, out);
        return EXIT_OK;
    }
    // False for status and flush, whose specs do not have the option.
    const bool rejected = parsed->Has("rejected");
    const std::optional<std::string> configText = parsed->Value("config");
    const std::optional<std::string> databaseText = parsed->Value("database");
    const std::optional<std::filesystem::path> config =
        configText ? std::optional<std::filesystem::path>(*configText) : std::nullopt;
    const std::optional<std::filesystem::path> databaseFile =
        databaseText ? std::optional<std::filesystem::path>(*databaseText) : std::nullopt;
    const std::optional<GameSettings> settings = LoadSettings(config, err);
    if (!settings) {
        return EXIT_BAD_INPUT;
    }
    try {
        const std::filesystem::path file = databaseFile ? *databaseFile : DefaultDatabaseFile();
        // Only the game makes a progress file: a mistyped path must not become a new one.
        std::error_code missing;
        // `missing` is set when the lookup itself failed, which does not show that the file is
        // absent. In that case the code goes on and lets the opening of the database decide.
        if (!std::filesystem::exists(file, missing) && !missing) {
            err << "telvanor analytics: " << EchoPath(file)
                << ": no such file; say the game's progress file with --database\n";
            return EXIT_BAD_INPUT;
        }
        const SystemWallClock clock;
        // `clock` is declared first so that it outlives the outbox that is given it.
        AnalyticsOutbox outbox(std::make_shared<Database>(file), clock);
        if (action == "status") {
            return Status(outbox, *settings, out);
        }
        if (action == "dump") {
            return Dump(outbox, rejected, out);
        }
        return Flush(outbox, *settings, out, err);
    } catch (const StorageError& error) {
        err << "telvanor analytics: " << EchoMessage(error.what()) << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace telvanor
