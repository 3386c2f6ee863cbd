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
#include "platform/whole_number.h"

namespace telvanor {

namespace {

void PrintPlayUsage(std::ostream& out) {
    out << "Usage: telvanor play [OPTIONS]\n"
           "\n"
           "Opens the game in a window (what `telvanor` alone does), or, with --screenshot, runs "
           "it\n"
           "headless and saves one frame.\n"
           "\n"
           "Options:\n"
           "  --size WxH          window size in pixels (default 540x960)\n"
           "  --seconds S         stop after S seconds (windowed: prints frames per second;\n"
           "                      headless: game seconds run before the picture, default 4)\n"
           "  --screenshot FILE   headless: save the last frame as a PNG file\n"
           "  --script FILE       headless: run this sim script (as telvanor sim --script; - "
           "reads\n"
           "                      standard input) and save the frame at its end\n"
           "  --floor N           headless: start with the progress at floor N\n"
           "  --play              headless, without --script: tap Play once the camera reaches\n"
           "                      the home screen\n"
           "  --swipes LRUD...    headless, without --script: swipes, one a second, after --play\n"
           "  -h, --help          show this text and exit\n";
}

bool ParseInt(std::string_view text, int& value) {
    const std::optional<int> parsed = ParseWholeNumber<int>(text);
    value = parsed.value_or(value);
    return parsed.has_value();
}

int RunPlayCommand(std::span<const std::string_view> args, const GameSettings& settings,
                   std::ostream& out, std::ostream& err) {
    DesktopOptions options;
    options.scene = settings.scene;
    options.collectorAddress = settings.collectorAddress;
    options.floorsFile = ShippedFloorsFile();
    bool secondsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            PrintPlayUsage(out);
            return 0;
        }
        if (arg == "--play") {
            options.pressPlay = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            err << "telvanor play: unknown option or missing value: '" << arg << "'\n";
            return 2;
        }
        const std::string_view value = args[++i];
        bool ok = true;
        if (arg == "--screenshot") {
            options.screenshot = std::filesystem::path(std::string(value));
        } else if (arg == "--script") {
            options.script = std::filesystem::path(std::string(value));
            ok = !value.empty();
        } else if (arg == "--floor") {
            int floor = 0;
            ok = ParseInt(value, floor) && floor >= 1;
            options.floor = floor;
        } else if (arg == "--swipes") {
            options.swipes = std::string(value);
            ok = value.find_first_not_of("LRUD") == std::string_view::npos;
        } else if (arg == "--seconds") {
            int seconds = 0;
            ok = ParseInt(value, seconds) && seconds > 0;
            options.seconds = seconds;
            secondsGiven = true;
        } else if (arg == "--size") {
            const std::size_t x = value.find('x');
            ok = x != std::string_view::npos && ParseInt(value.substr(0, x), options.width) &&
                 ParseInt(value.substr(x + 1), options.height) && options.width >= 90 &&
                 options.height >= 160 && options.width <= 4096 && options.height <= 4096;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "telvanor play: bad option '" << arg << ' ' << value << "'\n";
            return 2;
        }
    }
    const bool headlessOnly =
        options.script || options.floor || options.pressPlay || !options.swipes.empty();
    if (!options.screenshot && headlessOnly) {
        err << "telvanor play: --script, --floor, --play and --swipes go with --screenshot\n";
        return 2;
    }
    if (options.script && (options.pressPlay || !options.swipes.empty() || secondsGiven)) {
        err << "telvanor play: a --script says what to play; --play, --swipes and --seconds "
               "are its shortcuts, not given with it\n";
        return 2;
    }
    if (!options.screenshot && secondsGiven) {
        options.quitAfter = options.seconds;
    }
    return RunDesktopGame(options, out, err);
}

// `telvanor play`: the default settings file.
int RunPlayWithDefaultSettings(std::span<const std::string_view> args, std::ostream& out,
                               std::ostream& err) {
    std::optional<GameSettings> settings = LoadSettings(std::nullopt, err);
    if (!settings) {
        return 2;
    }
    return RunPlayCommand(args, *settings, out, err);
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"levels", "check, solve and generate the floors (telvanor levels --help)", &RunLevels},
        {"play", "play in a window, or save a headless frame (telvanor play --help)",
         &RunPlayWithDefaultSettings},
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
    SettingsRead read = ReadSettingsFile(file, settingsFile.has_value());
    for (const std::string& error : read.errors) {
        err << error << '\n';
    }
    if (!read.settings) {
        err << "telvanor: the settings file has a problem, so the game does not start\n";
    }
    return std::move(read.settings);
}

int RunPlay(const std::optional<std::filesystem::path>& settingsFile, std::ostream& out,
            std::ostream& err) {
    std::optional<GameSettings> settings = LoadSettings(settingsFile, err);
    if (!settings) {
        return 2;
    }
    return RunPlayCommand({}, *settings, out, err);
}

}  // namespace telvanor
