#pragma once

#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace telvanor {

// One subcommand of `telvanor` (`telvanor levels ...`, `telvanor sim ...`).
struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
};

// Every subcommand, in the order `--help` lists them.
const std::vector<Command>& Commands();

// `telvanor` with no command: plays the game.
int RunPlay(std::ostream& out, std::ostream& err);

}  // namespace telvanor
