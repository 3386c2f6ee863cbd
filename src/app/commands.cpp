#include "app/commands.h"

#include <ostream>
#include <string>
#include <utility>

#include "app/analytics_command.h"
#include "app/levels_command.h"
#include "app/sim_command.h"

namespace telvanor {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"levels", "check, solve and generate the floors (telvanor levels --help)", &RunLevels},
        {"sim", "run the game headless from a script, or play it all (telvanor sim --help)",
         &RunSim},
        {"analytics", "the outbox of events for the collector: status, dump, flush", &RunAnalytics},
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

int RunPlay(const std::optional<std::filesystem::path>& settingsFile, std::ostream& /*out*/,
            std::ostream& err) {
    if (!LoadSettings(settingsFile, err)) {
        return 2;
    }
    err << "telvanor: the game window is not part of this build yet; see telvanor --help\n";
    return 1;
}

}  // namespace telvanor
