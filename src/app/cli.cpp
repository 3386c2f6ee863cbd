#include "app/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "telvanor/version.h"

namespace telvanor {

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: telvanor [COMMAND] [OPTIONS]\n"
           "\n"
           "A window cleaner on a crane, a facade of dirty windows, and a swipe that slides him\n"
           "like a block on ice until something stops him.\n"
           "\n"
           "Commands:\n"
           "  (none)            play the game\n";
    for (const Command& command : Commands()) {
        std::string name(command.name);
        name.resize(std::max<std::size_t>(name.size() + 1, 18), ' ');
        out << "  " << name << command.summary << '\n';
    }
    out << "\n"
           "Options:\n"
           "  -h, --help        show this text and exit\n"
           "  --version         print the app's version and exit\n"
           "  --config FILE     read the settings from FILE instead of\n"
           "                    $XDG_CONFIG_HOME/telvanor/settings.toml (see docs/services.md)\n"
           "\n"
           "Each command takes --help for its own options.\n";
}

}  // namespace

int RunCli(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        std::string_view first = args.front();
        if (first == "-h" || first == "--help") {
            PrintUsage(out);
            return 0;
        }
        if (first == "--version") {
            out << APP_VERSION << '\n';
            return 0;
        }
        if (first == "--config") {
            if (args.size() != 2) {
                err << "telvanor: --config takes one settings file; see telvanor --help\n";
                return 2;
            }
            return RunPlay(std::filesystem::path(args[1]), out, err);
        }
        for (const Command& command : Commands()) {
            if (first == command.name) {
                return command.run(args.subspan(1), out, err);
            }
        }
        err << "telvanor: unknown command or option '" << first << "'; see telvanor --help\n";
        return 2;
    }
    return RunPlay(std::nullopt, out, err);
}

int CheckStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err) {
    if (out) {
        errno = 0;  // else the failed write's own error stays to be reported
    }
    out.flush();
    const bool flushed = std::fflush(file) == 0;
    const int error = errno;
    if (flushed && out && std::ferror(file) == 0) {
        return status;
    }
    err << "telvanor: cannot write the output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return status == EXIT_OK ? EXIT_FAILED : status;
}

}  // namespace telvanor
