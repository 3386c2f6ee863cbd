/*
 * Holds the table of commands and the code that opens the game in a window or saves a headless
 * frame. Both `telvanor` alone and `telvanor play` end in RunPlay, each with its own spec, so that
 * help and error messages name the command the user typed. RunPlay checks the options through
 * ReadWindowOptions, adds what LoadSettings read and passes the result to RunDesktopGame. The list
 * in WindowOptions and the names looked up here are tied together by spelling alone.
 */
#include "app/commands.h"

#include <ostream>
#include <string>
#include <utility>

#include "app/analytics_command.h"
#include "app/data_files.h"
#include "app/levels_command.h"
#include "app/notify_command.h"
#include "app/sim_command.h"
#include "desktop/desktop_game.h"
#include "platform/user_files.h"
#include "platform/whole_number.h"

namespace telvanor {

namespace {

// The zero is the number of operands allowed, so ParseArguments refuses a stray word after
// `telvanor play`.
const CommandSpec& PlaySpec() {
    static const CommandSpec spec = {
        "telvanor play",
        {"[OPTION]..."},
        "Opens the game in a window (what `telvanor` alone does), or, with --screenshot, runs it\n"
        "headless and saves one frame.\n",
        WindowOptions(),
        {},
        0,
        WindowKeys(),
    };
    return spec;
}

// On failure `value` keeps what it held, because value_or falls back to it; the caller must look
// at the result to know whether the text was a number.
bool ParseInt(std::string_view text, int& value) {
    const std::optional<int> parsed = ParseWholeNumber<int>(text);
    value = parsed.value_or(value);
    return parsed.has_value();
}

// The window's options as `parsed` gives them, or nullopt after saying what is wrong.
std::optional<DesktopOptions> ReadWindowOptions(const CommandSpec& spec,
                                                const ParsedArguments& parsed, std::ostream& err) {
    // Each check below overwrites `problem`, so with several bad values the last one checked is
    // reported: a bad --size and a bad --floor give the message about --floor. Fields may already
    // hold refused values by then, but a problem makes the function return nullopt and they go no
    // further.
    DesktopOptions options;
    options.floorsFile = ShippedFloorsFile();
    std::optional<std::string> problem;
    if (const auto size = parsed.Value("size")) {
        const std::size_t x = size->find('x');
        const std::string_view text = *size;
        // The order matters: the missing 'x' is tested before the text is split at it, and each
        // side is parsed before its range is tested. "800x600" gives 800 and 600 and passes;
        // "540x100" parses but fails, since the height must be at least 160.
        if (x == std::string::npos || !ParseInt(text.substr(0, x), options.width) ||
            !ParseInt(text.substr(x + 1), options.height) || options.width < 90 ||
            options.height < 160 || options.width > 4096 || options.height > 4096) {
            problem =
                "--size takes WIDTHxHEIGHT from 90x160 to 4096x4096, not '" + EchoText(*size) + "'";
        }
    }
    if (const auto seconds = parsed.Value("seconds")) {
        int whole = 0;
        if (!ParseInt(*seconds, whole) || whole <= 0) {
            problem = "--seconds takes a whole number from 1, not '" + EchoText(*seconds) + "'";
        }
        options.seconds = whole;
    }
    if (const auto floor = parsed.Value("floor")) {
        int number = 0;
        if (!ParseInt(*floor, number) || number < 1) {
            problem = "--floor takes a floor number from 1, not '" + EchoText(*floor) + "'";
        }
        options.floor = number;
    }
    if (const auto swipes = parsed.Value("swipes")) {
        // An empty value passes this test and then counts as no swipes at all in the checks
        // further down.
        if (swipes->find_first_not_of("LRUD") != std::string::npos) {
            problem = "--swipes takes the letters L, R, U and D, not '" + EchoText(*swipes) + "'";
        }
        options.swipes = *swipes;
    }
    if (const auto script = parsed.Value("script")) {
        if (script->empty()) {
            problem = "--script needs a file, or - for standard input";
        }
        options.script = std::filesystem::path(*script);
    }
    if (const auto screenshot = parsed.Value("screenshot")) {
        options.screenshot = std::filesystem::path(*screenshot);
    }
    options.pressPlay = parsed.Has("play");
    options.probes = parsed.Has("probes");
    options.verbose = parsed.Has("verbose");
    // Taken from the arguments because options.seconds cannot tell a value the user typed from its
    // default.
    const bool secondsGiven = parsed.Has("seconds");
    const bool headlessOnly = options.script || options.floor || options.pressPlay ||
                              !options.swipes.empty() || options.probes;
    // The combinations are checked only when each value was good by itself, so the message about a
    // bad value is not replaced by one about the mix.
    if (!problem && !options.screenshot && headlessOnly) {
        problem = "--script, --floor, --play, --swipes and --probes go with --screenshot";
    }
    // --floor and --probes are not in this list: they may go together with a script.
    if (!problem && options.script &&
        (options.pressPlay || !options.swipes.empty() || secondsGiven)) {
        problem =
            "a --script says what to play; --play, --swipes and --seconds are its "
            "shortcuts, not given with it";
    }
    if (problem) {
        ReportUsageError(spec, *problem, err);
        return std::nullopt;
    }
    // --seconds has two meanings. In a window it sets when to quit, and without it quitAfter is
    // left alone; with --screenshot it stays in options.seconds as the game time to run before the
    // picture.
    if (!options.screenshot && secondsGiven) {
        options.quitAfter = options.seconds;
    }
    return options;
}

// `telvanor play`.
int RunPlayArguments(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const std::optional<ParsedArguments> parsed = ParseArguments(PlaySpec(), args, err);
    if (!parsed) {
        return EXIT_BAD_INPUT;
    }
    return RunPlay(PlaySpec(), *parsed, out, err);
}

}  // namespace

// The order here is the order in the help. Each function gets the words after its command's name
// and returns the exit status. TopSpec takes its subcommands from this table, so an entry here is
// enough to make a command known.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"levels", "check, solve and generate the floors (telvanor levels --help)", &RunLevels},
        {"play", "play in a window, or save a headless frame (telvanor play --help)",
         &RunPlayArguments},
        {"sim", "run the game headless from a script, or play it all (telvanor sim --help)",
         &RunSim},
        {"analytics", "the outbox of events for the collector: status, dump, flush", &RunAnalytics},
        {"notify", "show a due reminder, as its timer does (telvanor notify --help)", &RunNotify},
    };
    return commands;
}

std::optional<GameSettings> LoadSettings(const std::optional<std::filesystem::path>& settingsFile,
                                         std::ostream& err) {
    const std::filesystem::path file = settingsFile ? *settingsFile : DefaultSettingsFile();
    if (file.empty()) {
        return GameSettings{};  // no home folder: nothing to read, the build's defaults
    }
    // The second argument tells the reader whether the user named the file or the default place is
    // being tried.
    SettingsRead read = ReadSettingsFile(file, settingsFile.has_value());
    // Written before the result is tested, so whatever the reader reported reaches the user
    // whether or not settings came back.
    WriteProblems(err, read.errors);
    if (!read.settings) {
        err << "telvanor: the settings file has a problem, so the game does not start\n";
    }
    // `settings` is a member of a local, which a plain return would copy, so the move is spelled
    // out.
    return std::move(read.settings);
}

// Used as the notes of both the top-level help and that of `telvanor play`. It is fixed text, so a
// change to the keys has to be repeated here by hand.
std::string_view WindowKeys() {
    return "Keys in the window:\n"
           "  swipe, or drag with the mouse   slide the cleaner\n"
           "  the arrow keys                  swipe that way\n"
           "  a tap or a click on a button    press it\n"
           "  Enter or Space                  press Play, or the dialog's Next or Go\n"
           "  Escape                          Back\n"
           "  F11 or Alt+Enter                fullscreen, or back to a window\n"
           "  a game controller               the d-pad and the left stick swipe, A or Start\n"
           "                                  is Enter, B or Back is Escape\n";
}

// Each name must match the string that ReadWindowOptions or RunPlay asks for; an entry without
// such a lookup would be accepted and ignored. The help texts are broken by hand, since
// PrintOptionLine indents new lines but does not wrap long ones. Names also affect abbreviations:
// `--ver` means verbose after `telvanor play`, but is ambiguous for plain `telvanor`, which has
// --version too.
const std::vector<OptionSpec>& WindowOptions() {
    static const std::vector<OptionSpec> options = {
        {"size", "WxH", "window size in pixels (default 540x960)"},
        {"seconds", "S",
         "stop after S seconds (windowed: prints the loop's\n"
         "turns and the frames drawn, each a second, apart;\n"
         "headless: game seconds run before the picture,\n"
         "default 4)"},
        {"screenshot", "FILE", "headless: save the last frame as a PNG file"},
        {"probes", "",
         "headless: also write FILE.windows and FILE.cleaner,\n"
         "where each window and the cleaner are drawn"},
        {"script", "FILE",
         "headless: run this sim script (as telvanor sim\n"
         "--script; - reads standard input) and save the frame\n"
         "at its end"},
        {"floor", "N", "headless: start with the progress at floor N"},
        {"play", "",
         "headless, without --script: tap Play once the camera\n"
         "reaches the home screen"},
        {"swipes", "LRUD...",
         "headless, without --script: swipes, one a second,\n"
         "after --play"},
        {"verbose", "",
         "windowed: the game's debug lines on standard error\n"
         "too (warnings and errors always; TELVANOR_LOG=debug\n"
         "does the same)"},
        {"config", "FILE",
         "read the settings from FILE instead of\n"
         "$XDG_CONFIG_HOME/telvanor/settings.toml"},
    };
    return options;
}

int RunPlay(const CommandSpec& spec, const ParsedArguments& parsed, std::ostream& out,
            std::ostream& err) {
    // Answered before the options and the settings are checked, so --help works beside a bad value
    // or a broken settings file.
    if (parsed.Has("help")) {
        PrintHelp(spec, out);
        return EXIT_OK;
    }
    std::optional<DesktopOptions> options = ReadWindowOptions(spec, parsed, err);
    if (!options) {
        return EXIT_BAD_INPUT;
    }
    const std::optional<std::string> config = parsed.Value("config");
    std::optional<GameSettings> settings =
        LoadSettings(config ? std::optional<std::filesystem::path>(*config) : std::nullopt, err);
    if (!settings) {
        return EXIT_BAD_INPUT;
    }
    // The scene and the collector's address come from the settings file alone; no option of the
    // command line sets them.
    options->scene = settings->scene;
    options->collectorAddress = settings->collectorAddress;
    return RunDesktopGame(*options, out, err);
}

}  // namespace telvanor
