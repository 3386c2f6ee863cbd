/*
 * Turns a CommandSpec and the user's words into ParsedArguments, and the same spec into help text,
 * so the two agree on what a command takes. ParseArguments builds getopt_long's tables from the
 * spec, runs it under a lock and translates its result codes into option names or into one message
 * about the first problem. A group stops at its subcommand's name and leaves the remaining words
 * in `rest`, for FindSubcommand and a second ParseArguments call with the subcommand's spec.
 * Nearest supplies the "did you mean" hints for options and subcommands.
 */
#include "app/arguments.h"

#include <getopt.h>

#include <algorithm>
#include <mutex>
#include <ostream>

#include "platform/echo_text.h"

namespace telvanor {

namespace {

constexpr OptionSpec HELP_OPTION{"help", "", "show this text and exit", 'h'};
// getopt_long's codes for options without a letter: past every character.
constexpr int FIRST_LONG_CODE = 256;
constexpr std::size_t HELP_COLUMN = 24;

// The help option goes first. ParseArguments numbers options by their place in this list, so the
// table and the lookup of a code must use the same result.
std::vector<OptionSpec> OptionsOf(const CommandSpec& spec) {
    std::vector<OptionSpec> options = {HELP_OPTION};
    options.insert(options.end(), spec.options.begin(), spec.options.end());
    return options;
}

// The edit distance of two words, a swap of two neighbours counting as one edit.
std::size_t Distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of `a` and the first j of `b`. The
    // extra row and column stand for the empty word, which is reached by deleting or inserting
    // every character.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // The swap case. For "plya" and "play" the last two letters are crossed, so d[4][4] is
            // d[2][2] + 1 = 1, where two plain replacements would cost 2. The tests i > 1 and j >
            // 1 keep the unsigned indexes from wrapping.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string OptionName(const OptionSpec& option) {
    return "--" + std::string(option.name);
}

// getopt_long gives the same answer for an unknown long name and an ambiguous one, so the two are
// told apart here by counting the names that start with what was typed. The part from '=' on is
// cut off first, as it is the value.
std::string UnknownOptionReason(const std::vector<OptionSpec>& options, std::string_view given) {
    std::string_view name = given.substr(0, given.find('='));
    if (!name.starts_with("--")) {
        return "unknown option '" + EchoText(name) + "'";
    }
    name.remove_prefix(2);
    std::vector<std::string_view> names;
    std::vector<std::string_view> prefixed;
    for (const OptionSpec& option : options) {
        names.push_back(option.name);
        if (option.name.starts_with(name)) {
            prefixed.push_back(option.name);
        }
    }
    // For `telvanor play --s` this gives "could be --size, --seconds, --screenshot, --script or
    // --swipes". An empty name is a prefix of every option and would list them all, so it is left
    // to the message below.
    if (prefixed.size() > 1 && !name.empty()) {
        std::string reason = "'--" + EchoText(name) + "' could be";
        for (std::size_t i = 0; i < prefixed.size(); ++i) {
            reason += (i == 0 ? " --" : i + 1 == prefixed.size() ? " or --" : ", --");
            reason += prefixed[i];
        }
        return reason;
    }
    std::string reason = "unknown option '--" + EchoText(name) + "'";
    if (const std::string_view near = Nearest(name, names); !near.empty()) {
        reason += " (did you mean --" + std::string(near) + "?)";
    }
    return reason;
}

void PrintOptionLine(const OptionSpec& option, std::ostream& out) {
    // Built by appends: g++ 12 sees a false overlap in `"  -" + letter + ", "` at -O2.
    std::string left = "  ";
    // Options without a letter get four spaces in place of "-h, ", which keeps the long names in
    // one column.
    if (option.letter != 0) {
        left.push_back('-');
        left.push_back(option.letter);
        left.append(", ");
    } else {
        left.append("    ");
    }
    left.append("--").append(option.name);
    if (!option.value.empty()) {
        left.append("=").append(option.value);
    }
    // At least two spaces must separate the option from its help. "  -h, --help" is 12 characters
    // and is padded by 12; "      --screenshot=FILE" is 23, too long for that, so its help starts
    // on the next line.
    if (left.size() + 2 > HELP_COLUMN) {
        out << left << '\n' << std::string(HELP_COLUMN, ' ');
    } else {
        out << left << std::string(HELP_COLUMN - left.size(), ' ');
    }
    for (const char c : option.help) {
        out << c;
        if (c == '\n') {
            out << std::string(HELP_COLUMN, ' ');
        }
    }
    out << '\n';
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

// Returns nullopt for an option that was not given, and an empty string for a switch or an empty
// value. The loop runs to the end so that a later use replaces an earlier one.
std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
    std::optional<std::string> value;
    for (const auto& [given, text] : options) {
        if (given == name) {
            value = text;
        }
    }
    return value;
}

std::vector<std::string> ParsedArguments::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [given, text] : options) {
        if (given == name) {
            values.push_back(text);
        }
    }
    return values;
}

std::string_view Nearest(std::string_view word, std::span<const std::string_view> candidates) {
    std::string_view best;
    std::size_t bestDistance = 0;
    for (const std::string_view candidate : candidates) {
        const std::size_t distance = Distance(word, candidate);
        // The first candidate is taken whatever its distance. After that only a strictly smaller
        // distance wins, so of two equally near names the earlier in the list is kept.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A slip of a key or two, not a different word.
    const std::size_t longer = std::max(word.size(), best.size());
    // Both limits must hold: at most two edits, and at most a third of the longer word. "flsh" for
    // "flush" passes with 1 * 3 <= 5, while two edits need a word of six characters or more.
    if (best.empty() || bestDistance > 2 || bestDistance * 3 > longer) {
        return {};
    }
    return best;
}

// For "telvanor levels check" the second space is at 15, so the line starts with "telvanor
// levels". For plain "telvanor" the first find returns npos, npos + 1 wraps to 0, the second
// search fails too, and the whole path is kept.
void ReportUsageError(const CommandSpec& spec, std::string_view reason, std::ostream& err) {
    // Messages go under the program's command (`telvanor levels`), as all its others do.
    const std::size_t second = spec.path.find(' ', spec.path.find(' ') + 1);
    err << spec.path.substr(0, second) << ": " << reason << "; see " << spec.path << " --help\n";
}

std::optional<std::string_view> FindSubcommand(const CommandSpec& spec, std::string_view name,
                                               std::ostream& err) {
    std::vector<std::string_view> names;
    for (const SubcommandSpec& subcommand : spec.subcommands) {
        if (subcommand.name == name) {
            // The view returned is the spec's own, so it does not depend on how long the caller's
            // `name` lives. The match is exact: subcommands, unlike long options, cannot be
            // abbreviated.
            return subcommand.name;
        }
        names.push_back(subcommand.name);
    }
    std::string reason = "unknown command '" + EchoText(name) + "'";
    if (const std::string_view near = Nearest(name, names); !near.empty()) {
        reason += " (did you mean " + std::string(near) + "?)";
    }
    ReportUsageError(spec, reason, err);
    return std::nullopt;
}

std::optional<ParsedArguments> ParseArguments(const CommandSpec& spec,
                                              std::span<const std::string_view> args,
                                              std::ostream& err) {
    const std::vector<OptionSpec> options = OptionsOf(spec);
    const bool group = !spec.subcommands.empty();
    // "+": a group's options end at its subcommand; ":": a missing value is told apart.
    std::string letters = group ? "+:" : ":";
    std::vector<std::string> names;
    // `table` holds pointers into these strings. Without the reserve, a growing vector would move
    // them, and the pointers to short names would dangle.
    names.reserve(options.size());
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const OptionSpec& spec_option = options[i];
        names.emplace_back(spec_option.name);
        // The code is the letter, or 256 plus the place in the list. For `telvanor analytics
        // status` that makes 'h' for help, 257 for config and 258 for database.
        const int code =
            spec_option.letter != 0 ? spec_option.letter : FIRST_LONG_CODE + static_cast<int>(i);
        if (spec_option.letter != 0) {
            letters += spec_option.letter;
            if (!spec_option.value.empty()) {
                letters += ':';
            }
        }
        table.push_back({names.back().c_str(),
                         spec_option.value.empty() ? no_argument : required_argument, nullptr,
                         code});
    }
    // getopt_long finds the end of the table by this entry of zeros.
    table.push_back({nullptr, 0, nullptr, 0});
    // The reverse of the numbering above; the two must change together.
    auto optionOfCode = [&](int code) -> const OptionSpec* {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (code == (options[i].letter != 0 ? options[i].letter
                                                : FIRST_LONG_CODE + static_cast<int>(i))) {
                return &options[i];
            }
        }
        return nullptr;
    };

    // getopt_long needs writable, null-terminated strings, which string_views do not promise, so
    // the words are copied. The path stands in for the program's name at index 0, which
    // getopt_long skips.
    std::vector<std::string> words = {std::string(spec.path)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // getopt_long keeps its place in globals.
    static std::mutex getoptState;
    // Held until the function returns, because optind, optopt and optarg are read after each call
    // and once more after the loop.
    const std::lock_guard lock(getoptState);
    optind = 0;  // glibc: start afresh
    // Silences getopt_long's own messages; the texts built below replace them.
    opterr = 0;
    ParsedArguments parsed;
    std::optional<std::string> problem;
    for (int code; !problem && (code = getopt_long(argc, argv.data(), letters.c_str(), table.data(),
                                                   nullptr)) != -1;) {
        // '?' covers three cases: a code from 256 up in optopt is a long switch that was given a
        // value, another nonzero optopt is an unknown letter, and zero is a long name that is
        // unknown or ambiguous. In the last case optind has already moved past the word, hence
        // optind - 1.
        if (code == '?') {
            const OptionSpec* known = optopt >= FIRST_LONG_CODE ? optionOfCode(optopt) : nullptr;
            if (known != nullptr) {
                problem = OptionName(*known) + " takes no value";
            } else if (optopt != 0) {
                problem =
                    "unknown option '-" + EchoText(std::string(1, static_cast<char>(optopt))) + "'";
            } else {
                problem = UnknownOptionReason(options, argv[optind - 1]);
            }
        } else if (code == ':') {
            const OptionSpec* known = optionOfCode(optopt);
            problem = (known != nullptr ? OptionName(*known) : std::string("an option")) +
                      " needs a value (" + std::string(known ? known->value : "") + ")";
        } else if (const OptionSpec* given = optionOfCode(code)) {
            // Stored under the full name from the spec, so `--conf=FILE` is found by
            // Value("config"). optarg is null for a switch.
            parsed.options.emplace_back(std::string(given->name),
                                        optarg != nullptr ? std::string(optarg) : std::string());
        }
    }
    const int firstOperand = optind;
    if (problem) {
        ReportUsageError(spec, *problem, err);
        return std::nullopt;
    }
    if (group) {
        // `words` has the path in front, so its indexes are one higher than those of `args`. For
        // `telvanor --verbose play`, optind is 2 and `rest` starts at args[1], "play". This relies
        // on the "+", which stops getopt_long from reordering the words. `rest` views the caller's
        // array, which must outlive the result.
        parsed.rest = args.subspan(static_cast<std::size_t>(firstOperand - 1));
        return parsed;
    }
    // Outside a group getopt_long has moved the operands behind the options by now, so they run
    // from optind to the end.
    for (int i = firstOperand; i < argc; ++i) {
        parsed.operands.emplace_back(argv[i]);
    }
    // A request for help is let through despite extra words. Otherwise the operand at index
    // mostOperands is the first one too many, and the message names it.
    if (parsed.operands.size() > spec.mostOperands && !parsed.Has("help")) {
        ReportUsageError(
            spec, "unexpected argument '" + EchoText(parsed.operands[spec.mostOperands]) + "'",
            err);
        return std::nullopt;
    }
    return parsed;
}

void PrintHelp(const CommandSpec& spec, std::ostream& out) {
    for (std::size_t i = 0; i < spec.usages.size(); ++i) {
        out << (i == 0 ? "Usage: " : "  or:  ") << spec.path;
        if (!spec.usages[i].empty()) {
            out << ' ' << spec.usages[i];
        }
        out << '\n';
    }
    if (!spec.about.empty()) {
        out << '\n' << spec.about;
    }
    if (!spec.subcommands.empty()) {
        out << "\nCommands:\n";
        for (const SubcommandSpec& subcommand : spec.subcommands) {
            std::string name = "  " + std::string(subcommand.name);
            // Summaries start at column 14, or two spaces after a name too long for that.
            name.resize(std::max(name.size() + 2, std::size_t{14}), ' ');
            out << name << subcommand.summary << '\n';
        }
    }
    out << "\nOptions:\n";
    for (const OptionSpec& option : OptionsOf(spec)) {
        PrintOptionLine(option, out);
    }
    if (!spec.subcommands.empty()) {
        out << "\nEach command takes --help for its own options.\n";
    }
    if (!spec.notes.empty()) {
        out << '\n' << spec.notes;
    }
}

}  // namespace telvanor
