/*
 * Runs the four actions of `telvanor levels`: proving a floors file, solving one floor, generating
 * a floors file and writing a file of ways. RunLevels picks the action by the first word and hands
 * the remaining arguments to its Run function, which parses them before it loads or computes
 * floors. Results go to `out`, problems to `err`, and the returned number is the exit status.
 * RunWays and RunCheck belong together: the first writes the ways it found, the second holds them
 * against a freshly computed solution.
 */
#include "app/levels_command.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/data_files.h"
#include "levels/floor_check.h"
#include "levels/floors_file.h"
#include "levels/generator.h"
#include "levels/move_graph.h"
#include "levels/ways_file.h"
#include "rules/catalogue.h"
#include "rules/start_windows.h"

namespace telvanor {

namespace {

constexpr std::string_view USAGE =
    "Usage: telvanor levels check [FILE] [--ways WAYS]\n"
    "       telvanor levels solve N [--floors FILE]\n"
    "       telvanor levels generate --seed S [--out FILE]\n"
    "       telvanor levels ways [FILE] [--out WAYS]\n"
    "\n"
    "  check     validate and solve every floor of FILE (the game's own floors file by\n"
    "            default): a row per floor with its size, windows, par and whether it is\n"
    "            free of traps, then a summary; exits 1 when a floor fails, 2 on a bad file;\n"
    "            also proves every floor's way in WAYS (by default with the game's own\n"
    "            floors, the game's own ways file), exit 2 when one is missing or wrong\n"
    "  solve     print floor N and a shortest way to clean it; --floors lays the floors of\n"
    "            FILE over the game's own\n"
    "  generate  write a whole floors file made from the seed S to FILE (default: standard\n"
    "            output)\n"
    "  ways      write a shortest way through every floor of FILE (the game's own floors\n"
    "            file by default) to WAYS (default: standard output)\n";

// Returns the status as well as printing, so a caller can refuse its arguments with a single
// `return BadUsage(...)`.
int BadUsage(std::ostream& err, const std::string& reason) {
    err << "telvanor levels: " << reason << "; see telvanor levels --help\n";
    return EXIT_BAD_INPUT;
}

// Prints every collected error on its own line before the count, so a user can mend the file in
// one go. `kind` only fills in the closing line, which lets floors files and ways files share
// this.
int ReportBadFile(const std::vector<std::string>& errors, std::string_view kind,
                  std::ostream& err) {
    for (const std::string& error : errors) {
        err << error << '\n';
    }
    err << "telvanor levels: the " << kind << " file has " << errors.size()
        << (errors.size() == 1 ? " problem\n" : " problems\n");
    return EXIT_BAD_INPUT;
}

template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
    Number value{};
    // from_chars stops at the first character that does not fit, so success alone is not enough:
    // "12a" gives 12 with `end` at the 'a' and is refused by the comparison with the text's end. A
    // number too large for the type sets `error`.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string SizeText(int rows, int columns) {
    return std::to_string(rows) + "x" + std::to_string(columns);
}

// A par is a single number only when the solver proved it. With a lower bound of 12 and 15 swipes
// found, the text is "12..15"; "none" means the floor cannot be finished, "?" that the search gave
// up without an answer.
std::string ParText(const FloorSolution& solution) {
    switch (solution.outcome) {
        case SolveOutcome::Shortest:
            return std::to_string(solution.swipes.size());
        case SolveOutcome::Solved:
            return std::to_string(solution.lowerBound) + ".." +
                   std::to_string(solution.swipes.size());
        case SolveOutcome::Unfinishable:
            return "none";
        case SolveOutcome::GaveUp:
            break;
    }
    return "?";
}

std::string TrapText(const TrapReport& traps) {
    switch (traps.verdict) {
        case TrapVerdict::TrapFree:
            return "yes";
        case TrapVerdict::Trapped:
            return "NO";
        case TrapVerdict::Unproven:
            break;
    }
    return "unproven";
}

void PrintCheckRow(const FloorCheck& check, std::ostream& out) {
    // The widths follow the heading in CheckFloors: 5 for the number, 6 and 8 for size and
    // windows, 9 for the par, with two blanks between the groups. setw holds for one value only,
    // but left and right stay set on the stream, so the row ends by going back to right for the
    // next number.
    out << std::setw(5) << check.number << "  " << std::left << std::setw(6)
        << SizeText(check.rows, check.columns) << std::right << std::setw(8) << check.windows
        << "  " << std::left << std::setw(9) << ParText(check.solution) << TrapText(check.traps)
        << std::right << (check.Passed() ? "" : "  FAIL") << '\n';
}

// A command's arguments `[FILE] [OPTION VALUE]`, in either order.
struct FileArguments {
    std::optional<std::filesystem::path> file;
    std::optional<std::filesystem::path> value;  // of the option
    std::optional<std::string> unexpected;       // the first argument that fits neither
};

FileArguments ReadFileArguments(std::span<const std::string_view> args, std::string_view option) {
    FileArguments parsed;
    // Stops at the first argument that fits nowhere. A second file does not fit, nor does the
    // option as the last argument: with no value after it, it falls through to the "--" test and
    // ends up in `unexpected`. If the option is repeated, its last value wins.
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == option && at + 1 < args.size()) {
            // The increment consumes the value, so it is never looked at as an argument itself and
            // may even start with "--".
            parsed.value = std::filesystem::path(args[++at]);
        } else if (!parsed.file && !args[at].starts_with("--")) {
            parsed.file = std::filesystem::path(args[at]);
        } else {
            parsed.unexpected = std::string(args[at]);
            break;
        }
    }
    return parsed;
}

// The floors of the file given, or the game's own.
FloorsFile FloorsOf(const std::optional<std::filesystem::path>& file) {
    // A given file is read by itself here. Laying a file over the game's own floors is what
    // RunSolve does, through the second argument of LoadGameFloors.
    return file ? ReadFloorsFile(*file) : LoadGameFloors(ShippedFloorsFile(), {});
}

// Every floor's way against the check's answer for it; the number of ways found wrong.
int CheckWay(const FloorLayout& layout, const FloorCheck& check, const WaysFile& ways,
             const std::filesystem::path& waysPath, std::ostream& err) {
    // Handles one floor per call; CheckFloors adds up the 0 or 1 returned.
    auto way = ways.ways.find(layout.number);
    if (way == ways.ways.end()) {
        err << layout.Where() << ": floor " << layout.number << ": no way for it in "
            << waysPath.string() << '\n';
        return 1;
    }
    // Uses the solution CheckFloor already computed, so the floor is not solved a second time. The
    // message starts with the way's own position, whereas a missing way can only be reported at
    // the floor's.
    if (std::optional<std::string> problem = WayProblem(way->second, layout, check.solution)) {
        err << way->second.Where() << ": " << *problem << '\n';
        return 1;
    }
    return 0;
}

// The floors, and with `ways` their ways too.
int CheckFloors(const FloorsFile& file, const std::optional<WaysFile>& ways,
                const std::filesystem::path& waysPath, std::ostream& out, std::ostream& err) {
    out << "floor  size   windows  par      trap-free\n";
    int failed = 0;
    int bounded = 0;
    int wrongWays = 0;
    for (const auto& [number, layout] : file.floors) {
        // One check per floor feeds the row, the counters and the comparison with the stored way.
        const FloorCheck check = CheckFloor(layout);
        PrintCheckRow(check, out);
        for (const std::string& problem : check.problems) {
            err << layout.Where() << ": floor " << number << ": " << problem << '\n';
        }
        failed += check.Passed() ? 0 : 1;
        bounded += check.solution.outcome == SolveOutcome::Solved ? 1 : 0;
        if (ways) {
            wrongWays += CheckWay(layout, check, *ways, waysPath, err);
        }
    }
    const std::size_t count = file.floors.size();
    out << count << (count == 1 ? " floor: " : " floors: ") << count - failed << " passed, "
        << failed << " failed; " << count - bounded << " with a proven par, " << bounded
        << " with a verified way and a bound (least..found)\n";
    if (ways) {
        out << count << (count == 1 ? " way: " : " ways: ") << count - wrongWays << " right, "
            << wrongWays << " missing or wrong (" << waysPath.string() << ")\n";
        // Wrong ways outrank failed floors: when both occur the status is EXIT_BAD_INPUT, and
        // EXIT_FAILED is reached only when the ways are right or were not checked.
        if (wrongWays > 0) {
            return EXIT_BAD_INPUT;
        }
    }
    return failed == 0 ? EXIT_OK : EXIT_FAILED;
}

int RunCheck(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    FileArguments parsed = ReadFileArguments(args, "--ways");
    if (parsed.unexpected) {
        return BadUsage(err, "unexpected argument '" + *parsed.unexpected + "'");
    }
    // These are references into `parsed`, so the default assigned to `waysPath` below is written
    // to `parsed.value`.
    std::optional<std::filesystem::path>& floorsPath = parsed.file;
    std::optional<std::filesystem::path>& waysPath = parsed.value;
    const FloorsFile file = FloorsOf(floorsPath);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    // The game's own ways belong to the game's own floors, so they are the default only when
    // neither path was given. A FILE without --ways is checked for its floors alone.
    if (!floorsPath && !waysPath) {
        waysPath = ShippedWaysFile();
    }
    std::optional<WaysFile> ways;
    if (waysPath) {
        ways = ReadWaysFile(*waysPath);
        if (!ways->Ok()) {
            return ReportBadFile(ways->errors, "ways", err);
        }
    }
    // The empty path stands in when no ways were read; CheckFloors uses the path only when `ways`
    // is set.
    return CheckFloors(file, ways, waysPath.value_or(std::filesystem::path{}), out, err);
}

std::string CellText(GridCell cell) {
    return std::to_string(cell.row) + "," + std::to_string(cell.column);
}

void PrintFloor(const FloorLayout& layout, std::ostream& out) {
    const FloorGrid& grid = layout.grid;
    out << "floor " << layout.number << ": " << grid.Rows() << " rows, " << grid.Columns()
        << " columns, " << grid.WindowCount() << " windows, start window "
        << CellText(StartWindow(layout.number).value_or(GridCell{})) << " (" << layout.Where()
        << ")\n";
    // Rows and columns count from 1 and row 1 is the bottom one, so the highest row has to be
    // printed first: a grid of three rows comes out as 3, 2, 1.
    for (int row = grid.Rows(); row >= 1; --row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            out << CharOfCellKind(grid.At({row, column}));
        }
        out << '\n';
    }
}

// Expects a solution that can be finished; RunSolve returns before this call otherwise. An outcome
// other than Shortest is worded with the lower bound, as its swipe count is not proven to be the
// least.
void PrintSolution(const FloorLayout& layout, const FloorSolution& solution, std::ostream& out) {
    if (solution.outcome == SolveOutcome::Shortest) {
        out << "par " << solution.swipes.size() << ": ";
    } else {
        out << solution.swipes.size() << " swipes, a shortest way takes at least "
            << solution.lowerBound << ": ";
    }
    out << SwipesText(solution.swipes) << '\n';
    // The stops as well, so a designer can follow the way on the grid.
    const OpenCells open = layout.grid.ToOpenCells();
    const GridBounds bounds = BoundsOfFloor(layout.number);
    GridCell at = StartWindow(layout.number).value_or(GridCell{});
    out << "stops:";
    for (SlideDirection swipe : solution.swipes) {
        // Each swipe starts where the last one ended, so `at` must be replaced before the next
        // turn. The start window is not among the stops: four swipes print four cells.
        at = SlideEnd(at, swipe, Reach(open, bounds, at, swipe));
        out << ' ' << CellText(at);
    }
    out << '\n';
}

int RunSolve(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<int> floor;
    std::filesystem::path overlay;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--floors" && at + 1 < args.size()) {
            overlay = std::filesystem::path(args[++at]);
        } else if (!floor && ParseWhole<int>(args[at])) {
            // Only the first whole number becomes the floor; a second one is refused as
            // unexpected.
            floor = ParseWhole<int>(args[at]);
        } else {
            return BadUsage(err, "unexpected argument '" + std::string(args[at]) + "'");
        }
    }
    if (!floor) {
        return BadUsage(err, "solve needs a floor number");
    }
    if (!catalogue::IsFloor(*floor)) {
        return BadUsage(err, std::to_string(*floor) + " is not a floor of the game");
    }
    // Without --floors the overlay is an empty path, the same as the `{}` that FloorsOf passes for
    // the plain game floors.
    const FloorsFile file = LoadGameFloors(ShippedFloorsFile(), overlay);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    // at() throws for a missing number, so this relies on a load without errors holding every
    // floor that catalogue::IsFloor accepts.
    const FloorLayout& layout = file.floors.at(*floor);
    PrintFloor(layout, out);
    const FloorSolution solution = SolveFloor(MoveGraph(layout), CheckLimitsOf(*floor));
    // The grid has already been printed by now, so a floor without a solution is still shown. The
    // message tells a floor proven impossible from a search that ran out of its limits.
    if (!solution.Finishable()) {
        err << "telvanor levels: floor " << *floor << " cannot be finished"
            << (solution.outcome == SolveOutcome::GaveUp ? " within the search's limits" : "")
            << '\n';
        return EXIT_FAILED;
    }
    PrintSolution(layout, solution, out);
    return EXIT_OK;
}

// The text to standard output, or to the file when one is given.
int WriteOut(const std::string& text, const std::optional<std::filesystem::path>& target,
             std::ostream& out, std::ostream& err) {
    if (!target) {
        out << text;
        return EXIT_OK;
    }
    // Binary mode keeps line ends as they are in `text` on every platform.
    std::ofstream file(*target, std::ios::binary);
    file << text;
    // Closing before the test matters: buffered text may reach the disk only now, and a failure
    // then sets the stream's error state. The one test below thus covers opening, writing and
    // closing.
    file.close();
    if (!file) {
        err << "telvanor levels: cannot write " << target->string() << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int RunGenerate(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> target;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--seed" && at + 1 < args.size()) {
            // Parsing as an unsigned type refuses "-1", and a number above the 64-bit range fails
            // too. Either one gets the seed message rather than a wrapped value.
            seed = ParseWhole<std::uint64_t>(args[++at]);
            if (!seed) {
                return BadUsage(err, "the seed must be a whole number from 0");
            }
        } else if (args[at] == "--out" && at + 1 < args.size()) {
            target = std::filesystem::path(args[++at]);
        } else {
            return BadUsage(err, "unexpected argument '" + std::string(args[at]) + "'");
        }
    }
    if (!seed) {
        return BadUsage(err, "generate needs --seed S");
    }
    return WriteOut(FormatFloors(GenerateFloors(*seed), GeneratedFileHeader(*seed)), target, out,
                    err);
}

std::vector<std::string> WaysFileHeader(const std::filesystem::path& floorsPath) {
    // Only the file name goes into the header, so the text written does not depend on the folder:
    // "some/dir/floors.txt" appears as "floors.txt".
    const std::string floors = floorsPath.filename().string();
    return {
        "Telvanor ways: a shortest way through each floor of " + floors + ", from its start",
        "window, for the autopilot. `telvanor levels ways` writes this file again from " + floors +
            ";",
        "`telvanor levels check` proves it.",
        "",
        "Each floor: `floor N layout L way W`: L the fingerprint of the floor's grid that the way",
        "was found for, W the swipes, U up, D down, L left, R right. Where a floor's par is not",
        "proven (the epic tower), its way is the solver's within the search's limits.",
    };
}

int RunWays(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const FileArguments parsed = ReadFileArguments(args, "--out");
    if (parsed.unexpected) {
        return BadUsage(err, "unexpected argument '" + *parsed.unexpected + "'");
    }
    const std::optional<std::filesystem::path>& floorsPath = parsed.file;
    const std::optional<std::filesystem::path>& target = parsed.value;
    const FloorsFile file = FloorsOf(floorsPath);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    // Ordered by floor number, whatever order the ways are found in.
    std::map<int, FloorWay> ways;
    int unsolved = 0;
    for (const auto& [number, layout] : file.floors) {
        const FloorSolution solution = SolveFloor(MoveGraph(layout), CheckLimitsOf(number));
        FloorWay way = WayFor(layout, solution.swipes);
        // The way is built before the solution is known to be usable, so this test must come
        // before it is stored. A way that does not fit its floor counts as unsolved too.
        if (!solution.Finishable() || !WayFits(way, layout)) {
            err << layout.Where() << ": floor " << number << ": no way through it found\n";
            ++unsolved;
            continue;
        }
        ways.emplace(number, std::move(way));
    }
    // All or nothing: the loop goes on past a floor without a way so that each one is reported,
    // but then no output is written and an existing target stays untouched.
    if (unsolved > 0) {
        err << "telvanor levels: no ways written: " << unsolved
            << (unsolved == 1 ? " floor has" : " floors have") << " no way through\n";
        return EXIT_FAILED;
    }
    return WriteOut(FormatWays(ways, WaysFileHeader(floorsPath.value_or(ShippedFloorsFile()))),
                    target, out, err);
}

}  // namespace

int RunLevels(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return BadUsage(err, "levels needs check, solve, generate or ways");
    }
    const std::string_view command = args.front();
    const std::span<const std::string_view> rest = args.subspan(1);
    // Help is recognised only as the first word; after an action, as in `levels check --help`, it
    // is an unexpected argument.
    if (command == "-h" || command == "--help") {
        out << USAGE;
        return EXIT_OK;
    }
    if (command == "check") {
        return RunCheck(rest, out, err);
    }
    if (command == "solve") {
        return RunSolve(rest, out, err);
    }
    if (command == "generate") {
        return RunGenerate(rest, out, err);
    }
    if (command == "ways") {
        return RunWays(rest, out, err);
    }
    return BadUsage(err, "unknown levels command '" + std::string(command) + "'");
}

}  // namespace telvanor
