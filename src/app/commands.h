#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/settings_file.h"

namespace telvanor {

// The exit statuses every command uses: done, failed, or refused bad input.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_BAD_INPUT = 2;

// One subcommand of `telvanor` (`telvanor levels ...`, `telvanor sim ...`).
struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
};

// Every subcommand, in the order `--help` lists them.
const std::vector<Command>& Commands();

// The options of the window, which `telvanor` alone and `telvanor play` take.
const std::vector<OptionSpec>& WindowOptions();
// The window's keys and controller buttons, for the help of `telvanor` and `telvanor play`.
std::string_view WindowKeys();

// `telvanor` with no command, or `telvanor play`: plays the game with the options parsed by
// `spec` (the settings of --config, else the default file, which may be missing). Bad
// options or a bad settings file stop it before anything starts.
int RunPlay(const CommandSpec& spec, const ParsedArguments& parsed, std::ostream& out,
            std::ostream& err);

// The settings of `settingsFile` (nullopt: the default file), or nullopt after writing every
// problem to `err`.
std::optional<GameSettings> LoadSettings(const std::optional<std::filesystem::path>& settingsFile,
                                         std::ostream& err);

}  // namespace telvanor
