/*
 * Runs the top level of the command line. RunCli parses the words before the first command name
 * against a spec put together from the window's options and the command table, answers --help and
 * --version itself, and then either starts the game or passes the remaining words to the chosen
 * command. CheckStandardOutput belongs after that, once the command has written its last output,
 * because a failed write may show up only when the buffers are flushed.
 */
#include "app/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "telvanor/version.h"

namespace telvanor {

namespace {

// Built once from WindowOptions and Commands, so a new entry in either appears in the parser and
// in the help without a change here. Having subcommands makes it a group, whose own options end at
// the command's name.
const CommandSpec& TopSpec() {
    static const CommandSpec spec = [] {
        CommandSpec top = {
            "telvanor",
            {"[OPTION]...", "COMMAND [OPTION]... [ARGUMENT]..."},
            "A window cleaner on a crane, a facade of dirty windows, and a swipe that slides him\n"
            "like a block on ice until something stops him. Without a command, plays the game\n"
            "in a window, with the options below.\n",
            {{"version", "", "print the program's name, version and licence and exit"}},
        };
        top.notes = WindowKeys();
        for (const OptionSpec& option : WindowOptions()) {
            top.options.push_back(option);
        }
        for (const Command& command : Commands()) {
            top.subcommands.push_back({command.name, command.summary});
        }
        return top;
    }();
    return spec;
}

}  // namespace

int RunCli(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const CommandSpec& spec = TopSpec();
    const std::optional<ParsedArguments> parsed = ParseArguments(spec, args, err);
    if (!parsed) {
        return EXIT_BAD_INPUT;
    }
    if (parsed->Has("help")) {
        PrintHelp(spec, out);
        return EXIT_OK;
    }
    if (parsed->Has("version")) {
        out << "telvanor " << RELEASE_VERSION << "\n"
            << "Copyright (C) " << RELEASE_YEAR << " the Telvanor developers.\n"
            << "Released under the MIT (Expat) licence: free to use, change and share, with "
               "NO WARRANTY.\n";
        return EXIT_OK;
    }
    if (parsed->rest.empty()) {
        return RunPlay(spec, *parsed, out, err);
    }
    const std::optional<std::string_view> name = FindSubcommand(spec, parsed->rest.front(), err);
    if (!name) {
        return EXIT_BAD_INPUT;
    }
    // The command receives only the words after its name, so an option before it would be lost
    // without notice. `telvanor --verbose play` is refused; `telvanor play --verbose` works.
    if (!parsed->options.empty()) {
        ReportUsageError(spec,
                         "the window's options go without a command; give " + std::string(*name) +
                             " its options after its name",
                         err);
        return EXIT_BAD_INPUT;
    }
    for (const Command& command : Commands()) {
        if (command.name == *name) {
            return command.run(parsed->rest.subspan(1), out, err);
        }
    }
    return EXIT_BAD_INPUT;
}

int CheckStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err) {
    if (out) {
        errno = 0;  // else the failed write's own error stays to be reported
    }
    // The stream is flushed first, since that can push more bytes into the C buffer that fflush
    // then writes out.
    out.flush();
    const bool flushed = std::fflush(file) == 0;
    // Saved at once, before later library calls can change errno.
    const int error = errno;
    // ferror also catches a write that failed earlier, which a last flush that succeeds would
    // hide.
    if (flushed && out && std::ferror(file) == 0) {
        return status;
    }
    err << "telvanor: cannot write the output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return status == EXIT_OK ? EXIT_FAILED : status;
}

}  // namespace telvanor
