/*
 * Plays the game without a window, from a script or by the autopilot, as the command line asks.
 * RunSim works in stages: it reads the options, then the script, then the floors and ways, and
 * only then builds a SimSession and hands it to RunSimScript or RunAutoplay. SimOptions gathers
 * the data on the way and is moved into the session, so it must be complete by then. Input found
 * bad in the earlier stages returns before a session exists; exceptions from the session become a
 * failed status.
 */
#include "app/sim_command.h"

#include <chrono>
#include <exception>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "app/arguments.h"
#include "app/data_files.h"
#include "levels/floors_file.h"
#include "platform/user_files.h"
#include "platform/whole_number.h"
#include "sim/autopilot.h"
#include "sim/sim_runner.h"
#include "sim/sim_script.h"
#include "sim/sim_session.h"
#include "storage/storage_error.h"

namespace telvanor {

namespace {

// ParseNumber counts its bounds as allowed, so --fps=1000 is accepted and --fps=1001 is refused.
constexpr int MAX_FPS = 1000;
constexpr int MAX_SCREEN_PIXELS = 100'000;
// About 3000 years either side of 1970: far beyond any clock the game meets, well inside what
// the time types hold.
constexpr std::int64_t MAX_EPOCH_SECONDS = 100'000'000'000;

const CommandSpec& SimSpec() {
    static const CommandSpec spec = {
        "telvanor sim",
        {"[--script=FILE|-] [OPTION]...", "--autoplay [--through=FLOOR] [OPTION]..."},
        "Runs the whole game without a window, driven by a script (from FILE, or standard input\n"
        "for - or no --script), one command a line. Exits 0 on success, 1 when the run fails,\n"
        "2 on bad options, a bad floors file or a bad script line, 3 when a solve (or the\n"
        "autoplay) cannot finish its floor.\n"
        "The commands of a script: " TELVANOR_INSTALLED_DOC_DIR "/sim.md\n",
        {
            {"script", "FILE", "the script; - for standard input"},
            {"floors", "FILE", "floors laid over the game's own floors file"},
            {"pref", "KEY=INT", "written to the store before the scene starts\n(repeatable)"},
            {"data-dir", "DIR", "use the durable store in DIR instead of one in memory"},
            {"seed", "N", "seed of the random draws (default 1)"},
            {"fps", "N", "frames per second of game time (default 60)"},
            {"screen", "WxH", "screen size in pixels (default 1080x1920)"},
            {"now", "EPOCH", "UTC seconds since 1970 at the start (default: now)"},
            {"trace", "", "print every event as a JSON line"},
            {"autoplay", "",
             "play from here through every floor by the solver, with\n"
             "a line per floor and a summary"},
            {"through", "FLOOR", "with --autoplay: stop once FLOOR is finished"},
        },
    };
    return spec;
}

// The command line in typed form: `options` is what the session receives, and the other fields
// steer RunSim itself.
struct SimArguments {
    SimOptions options;
    // Empty when --script is absent, which is how a script given beside --autoplay is noticed.
    // RunSim later reads an empty one as "-".
    std::optional<std::string> script;
    std::filesystem::path floorsOverlay;
    bool autoplay = false;
    // 0 means that --through was not given; the option itself accepts only 1 and above.
    int throughFloor = 0;
    bool help = false;
};

// Thrown by the parsing helpers and caught in RunSim around ReadSimArguments. It does not derive
// from std::exception, so the handlers around the session would not catch it.
struct BadArgument {
    std::string reason;
};

// Text that is no whole number and a number outside the range, whose ends are allowed, throw the
// same message: --fps=0 gives "--fps takes a whole number from 1 to 1000, not '0'".
template <typename Number>
Number ParseNumber(std::string_view text, std::string_view option, Number lowest, Number highest) {
    const std::optional<Number> value = ParseWholeNumber<Number>(text);
    if (!value || *value < lowest || *value > highest) {
        std::ostringstream reason;
        reason << EchoText(option) << " takes a whole number from " << lowest << " to " << highest
               << ", not '" << EchoText(text) << "'";
        throw BadArgument{reason.str()};
    }
    return *value;
}

// Splits at the first equals sign, so a key cannot contain one: "coins=3" gives the key "coins"
// and the value 3, while "a=b=3" is refused because "b=3" is not a number.
std::pair<std::string, std::int32_t> ParsePref(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw BadArgument{"--pref takes KEY=INT, not '" + EchoText(text) + "'"};
    }
    return {std::string(text.substr(0, equals)),
            ParseNumber<std::int32_t>(text.substr(equals + 1),
                                      "--pref " + std::string(text.substr(0, equals)) + "=",
                                      std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max())};
}

// "1080x1920" splits at index 4 into the width 1080 and the height 1920. A second x would end up
// in the height's text and be refused there.
void ParseScreen(std::string_view text, SimOptions& options) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        throw BadArgument{"--screen takes WIDTHxHEIGHT in pixels, not '" + EchoText(text) + "'"};
    }
    options.screenWidth =
        ParseNumber<int>(text.substr(0, x), "--screen's width", 1, MAX_SCREEN_PIXELS);
    options.screenHeight =
        ParseNumber<int>(text.substr(x + 1), "--screen's height", 1, MAX_SCREEN_PIXELS);
}

// Turns the parsed texts into typed values, then checks the options against each other. An option
// added to SimSpec needs a branch here as well, since a name without one passes through silently.
SimArguments ReadSimArguments(const ParsedArguments& given) {
    SimArguments parsed;
    SimOptions& options = parsed.options;
    for (const auto& [name, value] : given.options) {
        if (name == "help") {
            parsed.help = true;
        } else if (name == "script") {
            parsed.script = value;
        } else if (name == "floors") {
            parsed.floorsOverlay = value;
        } else if (name == "pref") {
            // Adds to a list where the other options set a single value, which is what makes
            // --pref repeatable.
            options.prefs.push_back(ParsePref(value));
        } else if (name == "data-dir") {
            if (value.empty()) {
                throw BadArgument{"--data-dir needs a directory"};
            }
            options.dataDir = value;
        } else if (name == "seed") {
            options.seed = ParseNumber<std::uint64_t>(value, "--seed", 0,
                                                      std::numeric_limits<std::uint64_t>::max());
        } else if (name == "fps") {
            options.fps = ParseNumber<int>(value, "--fps", 1, MAX_FPS);
        } else if (name == "screen") {
            ParseScreen(value, options);
        } else if (name == "now") {
            options.now =
                ParseNumber<std::int64_t>(value, "--now", -MAX_EPOCH_SECONDS, MAX_EPOCH_SECONDS);
        } else if (name == "trace") {
            options.trace = true;
        } else if (name == "autoplay") {
            parsed.autoplay = true;
        } else if (name == "through") {
            parsed.throughFloor = ParseNumber<int>(value, "--through", 1, 4001);
        }
    }
    // Help comes before the rules on combinations, so `--help --through=5` prints the help. A
    // malformed number has already thrown in the loop.
    if (parsed.help) {
        return parsed;
    }
    // Options may come in any order, so combinations can be judged only after the loop: --through
    // may stand before --autoplay.
    if (parsed.autoplay && parsed.script) {
        throw BadArgument{"--autoplay plays by itself and takes no --script"};
    }
    if (parsed.throughFloor != 0 && !parsed.autoplay) {
        throw BadArgument{"--through goes with --autoplay"};
    }
    return parsed;
}

// Prints the summary whether or not the autopilot succeeded, so a failed run still shows how far
// it got; the reason then goes to `err`.
int RunAutoplay(SimSession& session, int throughFloor, std::ostream& out, std::ostream& err) {
    // A steady clock, so that a change of the system's time during the run cannot distort the
    // measured duration.
    const auto wallStart = std::chrono::steady_clock::now();
    AutoplayOptions options;
    options.throughFloor = throughFloor;
    options.report = &out;
    const AutoplayResult result = Autoplay(session, options);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double game = session.GameTime();
    // `fixed` stays in force while the precision changes from 1 to 2 to 0 decimals. With 120 s of
    // game time in 0.5 s of wall time the last figure is 240; a wall time of zero prints 0 instead
    // of dividing by it.
    out << std::fixed << std::setprecision(1) << result.floorsPlayed.size() << " floors, "
        << result.swipes << " swipes, game time " << game << " s, wall time "
        << std::setprecision(2) << wall << " s, " << std::setprecision(0)
        << (wall > 0.0 ? game / wall : 0.0) << " times real time\n";
    if (!result.ok) {
        err << "telvanor sim: " << result.message << '\n';
        return SIM_EXIT_UNSOLVED;
    }
    return SIM_EXIT_OK;
}

}  // namespace

int RunSim(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const std::optional<ParsedArguments> given = ParseArguments(SimSpec(), args, err);
    if (!given) {
        return SIM_EXIT_BAD_INPUT;
    }
    SimArguments parsed;
    try {
        parsed = ReadSimArguments(*given);
    } catch (const BadArgument& bad) {
        ReportUsageError(SimSpec(), bad.reason, err);
        return SIM_EXIT_BAD_INPUT;
    }
    if (parsed.help) {
        PrintHelp(SimSpec(), out);
        return SIM_EXIT_OK;
    }

    SimScript script;
    // Autoplay skips this block and so leaves standard input unread. Otherwise the whole script is
    // parsed before the session is built, so a bad line stops the run before the game has started.
    if (!parsed.autoplay) {
        std::optional<std::string> text =
            ReadSimScriptSource(parsed.script.value_or("-"), "telvanor sim", err);
        if (!text) {
            return SIM_EXIT_BAD_INPUT;
        }
        script = ParseSimScript(*text);
        if (script.error) {
            // Under the script's name, as every message about a file's line is.
            err << SimScriptName(parsed.script.value_or("-")) << ':' << *script.error << '\n';
            return SIM_EXIT_BAD_INPUT;
        }
    }

    // Without --floors the overlay is an empty path.
    FloorsFile floors = LoadGameFloors(ShippedFloorsFile(), parsed.floorsOverlay);
    if (!floors.Ok()) {
        WriteProblems(err, floors.errors);
        return SIM_EXIT_BAD_INPUT;
    }
    parsed.options.floors = std::move(floors.floors);
    // The shipped ways spare the autopilot its searches; without the file it searches each floor.
    std::error_code noWays;
    // The error_code overload does not throw, which matters because this stands outside the try
    // block below; a check that fails counts as no file. A ways file that exists but has errors
    // ends the run.
    if (const std::filesystem::path waysPath = ShippedWaysFile();
        std::filesystem::exists(waysPath, noWays)) {
        WaysFile ways = ReadWaysFile(waysPath);
        if (!ways.Ok()) {
            WriteProblems(err, ways.errors);
            return SIM_EXIT_BAD_INPUT;
        }
        parsed.options.ways = std::move(ways.ways);
    }
    // A borrowed pointer: the stream belongs to the caller and outlives the session made below.
    parsed.options.out = &out;

    // Handlers are tried in order. The one for std::exception must stay last, because it would
    // also catch a filesystem_error and report it as a fault of the game.
    try {
        // Built inside the try so that errors from its construction are reported too;
        // `parsed.options` has been moved from after this line.
        SimSession session(std::move(parsed.options));
        // Notices go to `err`, which keeps them out of the output on `out`.
        for (const std::string& notice : session.StoreNotices()) {
            err << "telvanor sim: " << notice << '\n';
        }
        if (parsed.autoplay) {
            return RunAutoplay(session, parsed.throughFloor, out, err);
        }
        return RunSimScript(session, script, out, err);
    } catch (const StorageError& error) {
        err << "telvanor sim: " << EchoMessage(error.what()) << '\n';
        return SIM_EXIT_FAILED;
    } catch (const std::filesystem::filesystem_error& error) {
        err << "telvanor sim: " << EchoMessage(error.what()) << '\n';
        return SIM_EXIT_FAILED;
    } catch (const std::exception& error) {
        // A fault of the game itself: say so rather than end on an uncaught exception.
        err << "telvanor sim: the game stopped with an error: " << EchoMessage(error.what())
            << '\n';
        return SIM_EXIT_FAILED;
    }
}

}  // namespace telvanor
