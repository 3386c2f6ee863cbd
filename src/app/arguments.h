#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvanor {

// One option of a command: `--name`, `--name VALUE` or `--name=VALUE`, with an optional
// one-letter form.
struct OptionSpec {
    std::string_view name;   // without the dashes
    std::string_view value;  // what the value is called in the help (FILE, N); empty: a switch
    std::string_view help;   // lines after the first are indented under it
    char letter = 0;         // the short form (`-h`), 0 for none
};

// One of the commands under a group (`check` of `telvanor levels`).
struct SubcommandSpec {
    std::string_view name;
    std::string_view summary;
};

// What a command takes, and what its `--help` says. The one description of a command line
// that the parser, the help text, the man page and the shell completion all come from.
struct CommandSpec {
    std::string_view path;                         // "telvanor levels check"
    std::vector<std::string_view> usages;          // what follows the path in each usage line
    std::string_view about;                        // a paragraph after the usage lines
    std::vector<OptionSpec> options = {};          // -h, --help comes with every command
    std::vector<SubcommandSpec> subcommands = {};  // a group: the first operand names one
    std::size_t mostOperands = 0;                  // how many words besides the options
    std::string_view notes = {};                   // paragraphs after the options ("Keys:")
};

// The arguments of one command, as the user gave them.
struct ParsedArguments {
    std::vector<std::pair<std::string, std::string>> options;  // name and value, in order
    std::vector<std::string> operands;
    // For a group: the arguments from the subcommand's name on.
    std::span<const std::string_view> rest;

    bool Has(std::string_view name) const;
    // The last value given for the option.
    std::optional<std::string> Value(std::string_view name) const;
    // Every value given for a repeatable option, in order.
    std::vector<std::string> Values(std::string_view name) const;
};

// Parses `args` (without the command's own words) as GNU's getopt_long does: `--opt=value` or
// `--opt value`, unique abbreviations of long names, clusters of letters, `--` ending the
// options, operands anywhere (in a group: the options end at the subcommand's name). Returns
// nullopt after writing one line about the first problem to `err`, naming the nearest option
// or subcommand where one is close.
std::optional<ParsedArguments> ParseArguments(const CommandSpec& spec,
                                              std::span<const std::string_view> args,
                                              std::ostream& err);

// The command's `--help` text.
void PrintHelp(const CommandSpec& spec, std::ostream& out);

// One line on `err`, "telvanor COMMAND: reason; see PATH --help".
void ReportUsageError(const CommandSpec& spec, std::string_view reason, std::ostream& err);

// The subcommand of `spec` named `name`, or nullopt after reporting it unknown (with the
// nearest name).
std::optional<std::string_view> FindSubcommand(const CommandSpec& spec, std::string_view name,
                                               std::ostream& err);

// Of `candidates`, the one nearest to `word` by edit distance when it is close enough to be
// a likely typing slip; empty otherwise.
std::string_view Nearest(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace telvanor
