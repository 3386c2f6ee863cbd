/*
 * Runs the `levels` group of subcommands: the arguments are parsed once for the group, the
 * subcommand is looked up by name, and what follows the name is parsed again against that
 * subcommand's own spec before its handler runs. Checking, solving and writing ways each load a
 * floors file and stop on its errors before they touch a layout, while generating makes the floors
 * from a seed. Results go to `out`, problems to `err`, and the value returned is the exit status.
 * The way that `ways` writes for a floor is what `check` later proves against a fresh solution of
 * the same floor.
 */
#include "app/levels_command.h"

#include <cstdint>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/commands.h"
#include "app/data_files.h"
#include "levels/floor_check.h"
#include "levels/floors_file.h"
#include "levels/generator.h"
#include "levels/move_graph.h"
#include "levels/ways_file.h"
#include "platform/user_files.h"
#include "platform/whole_number.h"
#include "rules/catalogue.h"
#include "rules/start_windows.h"

namespace telvanor {

namespace {

// Like the other specs, a local static: built on the first call and alive until the program ends,
// so the references kept in the RunLevels table stay valid. The subcommand names here must match
// that table's names.
const CommandSpec& LevelsSpec() {
    static const CommandSpec spec = {
        "telvanor levels",
        {"check [FILE] [--ways=WAYS]", "solve N [--floors=FILE]", "generate --seed=S [--out=FILE]",
         "ways [FILE] [--out=WAYS]"},
        "Checks, solves and makes the game's floors file and its ways file (see the floors\n"
        "file's own header for its format).\n",
        {},
        {
            {"check", "validate and solve every floor, one row per floor"},
            {"solve", "print a floor and a shortest way to clean it"},
            {"generate", "write a whole floors file made from a seed"},
            {"ways", "write a shortest way through every floor, the ways file"},
        },
    };
    return spec;
}

// The single operand in the usage is optional; RunCheck reads its absence as the game's own
// floors. The exit statuses promised in the help are the ones CheckFloors works out, so change
// both together.
const CommandSpec& CheckSpec() {
    static const CommandSpec spec = {
        "telvanor levels check",
        {"[FILE] [--ways=WAYS]"},
        "Validates and solves every floor of FILE (the game's own floors file by default): a\n"
        "row per floor with its size, windows, par and whether it is free of traps, then a\n"
        "summary. Also proves every floor's way in WAYS (by default, with the game's own\n"
        "floors, the game's own ways file). Exits 1 when a floor fails, 2 on a bad file, a\n"
        "floor too large to check within the search's memory (128 MiB), or a way missing\n"
        "or wrong.\n",
        {{"ways", "WAYS", "the ways file to prove"}},
        {},
        1,
    };
    return spec;
}

const CommandSpec& SolveSpec() {
    static const CommandSpec spec = {
        "telvanor levels solve",
        {"N [--floors=FILE]"},
        "Prints floor N and a shortest way to clean it, with the cell each swipe stops on.\n"
        "Exits 1 when the floor cannot be finished, 2 when it is too large to prove its par\n"
        "within the search's memory (128 MiB; the way found is printed).\n",
        {{"floors", "FILE", "lay the floors of FILE over the game's own"}},
        {},
        1,
    };
    return spec;
}

// Leaves out the last two initialisers that CheckSpec gives, so those members keep their defaults;
// the usage line names no operand. The help calls the seed needed, but it is RunGenerate that
// enforces it.
const CommandSpec& GenerateSpec() {
    static const CommandSpec spec = {
        "telvanor levels generate",
        {"--seed=S [--out=FILE]"},
        "Writes a whole floors file made from the seed S: the same seed makes the same file.\n",
        {{"seed", "S", "the seed, a whole number from 0 (needed)"},
         {"out", "FILE", "write to FILE (default: standard output)"}},
    };
    return spec;
}

const CommandSpec& WaysSpec() {
    static const CommandSpec spec = {
        "telvanor levels ways",
        {"[FILE] [--out=WAYS]"},
        "Writes a shortest way through every floor of FILE (the game's own floors file by\n"
        "default), the ways file the autopilot plays and `levels check` proves. Exits 1,\n"
        "writing nothing, when a floor has no way through.\n",
        {{"out", "WAYS", "write to WAYS (default: standard output)"}},
        {},
        1,
    };
    return spec;
}

// Reports against the group's spec even when a subcommand's handler found the mistake, and returns
// the status so that a caller can report and leave in one statement.
int BadUsage(std::ostream& err, const std::string& reason) {
    ReportUsageError(LevelsSpec(), reason, err);
    return EXIT_BAD_INPUT;
}

// For a file whose Ok() is false: the problems come first, then a count. `kind` is the word put
// into the sentence, so one error in a ways file ends with "the ways file has 1 problem".
int ReportBadFile(const std::vector<std::string>& errors, std::string_view kind,
                  std::ostream& err) {
    WriteProblems(err, errors);
    err << "telvanor levels: the " << kind << " file has " << errors.size()
        << (errors.size() == 1 ? " problem\n" : " problems\n");
    return EXIT_BAD_INPUT;
}

// Rows come first: 9 rows of 5 columns give "9x5".
std::string SizeText(int rows, int columns) {
    return std::to_string(rows) + "x" + std::to_string(columns);
}

// A proven par is one number, the length of the way. A way not proven shortest gives a range: a
// lower bound of 12 and 15 swipes found print "12..15". A search that gave up falls out of the
// switch to "?". With no default case, a compiler that warns about switches can point out an
// outcome added later.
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

// "unproven" is a third answer, kept apart from "NO": the floor was neither shown to be free of
// traps nor shown to have one.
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

// The widths line up with the heading CheckFloors prints, so change them together. setw holds for
// the next item only, but left and right stay set on the stream; that is why the row ends by going
// back to right, which the next row's floor number needs.
void PrintCheckRow(const FloorCheck& check, std::ostream& out) {
    out << std::setw(5) << check.number << "  " << std::left << std::setw(6)
        << SizeText(check.rows, check.columns) << std::right << std::setw(8) << check.windows
        << "  " << std::left << std::setw(9) << ParText(check.solution) << TrapText(check.traps)
        << std::right << (check.Passed() ? "" : "  FAIL") << '\n';
}

// Keeps an option that was not given apart from one given with an empty text: the first stays
// nullopt, the second becomes an empty path.
std::optional<std::filesystem::path> PathOf(const std::optional<std::string>& text) {
    return text ? std::optional<std::filesystem::path>(*text) : std::nullopt;
}

std::optional<std::filesystem::path> OperandPath(const ParsedArguments& parsed) {
    return parsed.operands.empty() ? std::nullopt
                                   : std::optional<std::filesystem::path>(parsed.operands[0]);
}

// The floors of the file given, or the game's own.
FloorsFile FloorsOf(const std::optional<std::filesystem::path>& file) {
    // A file given is read by itself, not laid over the game's floors as the file of `solve
    // --floors` is.
    return file ? ReadFloorsFile(*file) : LoadGameFloors(ShippedFloorsFile(), {});
}

// Every floor's way against the check's answer for it; the number of ways found wrong.
int CheckWay(const FloorLayout& layout, const FloorCheck& check, const WaysFile& ways,
             const std::filesystem::path& waysPath, std::ostream& err) {
    // A missing way has no place of its own in the ways file, so the message points at the floor's
    // place instead; a wrong way is reported at its own.
    auto way = ways.ways.find(layout.number);
    if (way == ways.ways.end()) {
        err << layout.Where() << ": floor " << layout.number << ": no way for it in "
            << EchoPath(waysPath) << '\n';
        return 1;
    }
    // The way is judged against the solution CheckFloor has just found, so the floor must be
    // checked before its way.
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
    int tooLarge = 0;
    int bounded = 0;
    int wrongWays = 0;
    // The floors are in a map keyed by number, so the rows come out in rising floor order.
    for (const auto& [number, layout] : file.floors) {
        const FloorCheck check = CheckFloor(layout);
        PrintCheckRow(check, out);
        for (const std::string& problem : check.problems) {
            err << layout.Where() << ": floor " << number << ": " << problem << '\n';
        }
        // The counts are independent: one floor can be failed, too large and have a wrong way at
        // once. Each rises by at most one per floor, so none can exceed `count`, and the unsigned
        // subtractions below cannot wrap round.
        failed += check.Passed() ? 0 : 1;
        tooLarge += check.tooLarge ? 1 : 0;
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
            << wrongWays << " missing or wrong (" << EchoPath(waysPath) << ")\n";
        if (wrongWays > 0) {
            return EXIT_BAD_INPUT;
        }
    }
    // Tested before `failed`, so the stronger status wins: one failed floor and one too large give
    // 2, not 1. Missing or wrong ways have already returned 2 above.
    if (tooLarge > 0) {
        err << "telvanor levels: " << tooLarge << (tooLarge == 1 ? " floor is" : " floors are")
            << " too large to check within the search's memory bound\n";
        return EXIT_BAD_INPUT;
    }
    return failed == 0 ? EXIT_OK : EXIT_FAILED;
}

int RunCheck(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
    const std::optional<std::filesystem::path> floorsPath = OperandPath(parsed);
    std::optional<std::filesystem::path> waysPath = PathOf(parsed.Value("ways"));
    const FloorsFile file = FloorsOf(floorsPath);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    // The game's ways belong to the game's floors, so they are the default only when no FILE is
    // given. FILE without --ways is checked without ways; --ways without FILE is proven against
    // the game's own floors.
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
    // The empty path is passed only when `ways` is empty too, and CheckFloors uses the path only
    // when it has ways.
    return CheckFloors(file, ways, waysPath.value_or(std::filesystem::path{}), out, err);
}

std::string CellText(GridCell cell) {
    return std::to_string(cell.row) + "," + std::to_string(cell.column);
}

// Expects a floor number already known to be one of the game's; the fallback cell merely avoids
// reading an empty optional.
void PrintFloor(const FloorLayout& layout, std::ostream& out) {
    const FloorGrid& grid = layout.grid;
    out << "floor " << layout.number << ": " << grid.Rows() << " rows, " << grid.Columns()
        << " columns, " << grid.WindowCount() << " windows, start window "
        << CellText(StartWindow(layout.number).value_or(GridCell{})) << " (" << layout.Where()
        << ")\n";
    // Rows are numbered from 1 at the bottom, so the highest is printed first: a grid of 3 rows
    // prints rows 3, 2, 1.
    for (int row = grid.Rows(); row >= 1; --row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            out << CharOfCellKind(grid.At({row, column}));
        }
        out << '\n';
    }
}

// Call it only for a finishable solution. Without a proven par it prints both numbers: 15 swipes
// and a bound of 12 give "15 swipes, a shortest way takes at least 12".
void PrintSolution(const FloorLayout& layout, const FloorSolution& solution, std::ostream& out) {
    if (solution.outcome == SolveOutcome::Shortest) {
        out << "par " << solution.swipes.size() << ": ";
    } else {
        out << solution.swipes.size() << " swipes, a shortest way takes at least "
            << solution.lowerBound << ": ";
    }
    out << SwipesText(solution.swipes) << '\n';
    // The stops as well, so a designer can follow the way on the grid.
    const SlideGrid grid = layout.ToSlideGrid();
    // Replays the way from the start window, each stop being where the next swipe begins. The
    // start itself is not listed, so there are as many stops as swipes.
    GridCell at = StartWindow(layout.number).value_or(GridCell{});
    out << "stops:";
    for (SlideDirection swipe : solution.swipes) {
        at = Slide(grid, at, swipe).end;
        out << ' ' << CellText(at);
    }
    out << '\n';
}

int RunSolve(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
    const std::filesystem::path overlay = parsed.Value("floors").value_or("");
    if (parsed.operands.empty()) {
        return BadUsage(err, "solve needs a floor number");
    }
    const std::optional<int> floor = ParseWholeNumber<int>(parsed.operands[0]);
    if (!floor) {
        return BadUsage(err,
                        "solve takes a floor number, not '" + EchoText(parsed.operands[0]) + "'");
    }
    // The number is checked before any file is read, so a mistyped floor is reported without
    // loading anything.
    if (!catalogue::IsFloor(*floor)) {
        return BadUsage(err, std::to_string(*floor) + " is not a floor of the game");
    }
    const FloorsFile file = LoadGameFloors(ShippedFloorsFile(), overlay);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    // at() throws when the number is absent, so this relies on both checks above: the number is a
    // floor of the game and the file loaded without errors. `layout` refers into `file`, which
    // must outlive it.
    const FloorLayout& layout = file.floors.at(*floor);
    PrintFloor(layout, out);
    const SearchLimits limits = CheckLimitsOf(*floor);
    const FloorSolution solution = SolveFloor(MoveGraph(layout), limits);
    // A regular floor's par must be proven; where the search's memory ends first, the floor is
    // too large for it.
    const bool tooLarge =
        solution.outOfMemory && (!solution.Finishable() || catalogue::IsRegularFloor(*floor));
    // Printed before the too-large test, so a regular floor with an unproven par still shows the
    // way found and then exits 2. Any other floor in that state exits 0, with its bound printed.
    if (solution.Finishable()) {
        PrintSolution(layout, solution, out);
    }
    if (tooLarge) {
        err << layout.Where() << ": floor " << *floor << ": too large to "
            << (solution.Finishable() ? "prove a shortest way" : "find a way through") << " within "
            << MemoryText(limits.maxBytes) << '\n';
        return EXIT_BAD_INPUT;
    }
    // What is left here did not run out of memory. A search that gave up at another limit says so;
    // otherwise the floor is reported as impossible to finish.
    if (!solution.Finishable()) {
        err << "telvanor levels: floor " << *floor << " cannot be finished"
            << (solution.outcome == SolveOutcome::GaveUp ? " within the search's limits" : "")
            << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// The text to standard output (whose writing main checks), or to the output given: a file is
// replaced whole or not at all, a pipe or a device written into (WriteUserOutput).
int WriteOut(const std::string& text, const std::optional<std::filesystem::path>& target,
             std::ostream& out, std::ostream& err) {
    if (!target) {
        out << text;
        return EXIT_OK;
    }
    // The input was good and only the writing failed, hence EXIT_FAILED and not EXIT_BAD_INPUT.
    if (const std::optional<std::string> problem = WriteUserOutput(*target, text)) {
        err << "telvanor levels: cannot write " << EchoPath(*target) << ": " << *problem << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int RunGenerate(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
    const std::optional<std::filesystem::path> target = PathOf(parsed.Value("out"));
    const std::optional<std::string> seedText = parsed.Value("seed");
    if (!seedText) {
        return BadUsage(err, "generate needs --seed S");
    }
    // Parsed as an unsigned 64-bit number, so 0 is a valid seed, and a missing seed has to be told
    // apart by the optional above, not by its value.
    const std::optional<std::uint64_t> seed = ParseWholeNumber<std::uint64_t>(*seedText);
    if (!seed) {
        return BadUsage(err, "the seed must be a whole number from 0");
    }
    // The header gets the seed as well as the floors do. The whole text is made before WriteOut
    // touches the target.
    return WriteOut(FormatFloors(GenerateFloors(*seed), GeneratedFileHeader(*seed)), target, out,
                    err);
}

// Only the file's name goes in, not its folder, so the same floors kept in another folder give the
// same header.
std::vector<std::string> WaysFileHeader(const std::filesystem::path& floorsPath) {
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

int RunWays(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
    const std::optional<std::filesystem::path> floorsPath = OperandPath(parsed);
    const std::optional<std::filesystem::path> target = PathOf(parsed.Value("out"));
    const FloorsFile file = FloorsOf(floorsPath);
    if (!file.Ok()) {
        return ReportBadFile(file.errors, "floors", err);
    }
    std::map<int, FloorWay> ways;
    int unsolved = 0;
    for (const auto& [number, layout] : file.floors) {
        const FloorSolution solution = SolveFloor(MoveGraph(layout), CheckLimitsOf(number));
        FloorWay way = WayFor(layout, solution.swipes);
        // Two conditions must hold: the solver found a way, and the way built from its swipes fits
        // the layout. The way is built before the first is known, and is simply dropped when
        // either fails.
        if (!solution.Finishable() || !WayFits(way, layout)) {
            err << layout.Where() << ": floor " << number << ": no way through it found\n";
            ++unsolved;
            // Goes on to the next floor, so one run names every floor without a way instead of
            // stopping at the first.
            continue;
        }
        ways.emplace(number, std::move(way));
    }
    // All or nothing: a single unsolved floor keeps the whole file from being written, and a
    // target that already exists stays as it was.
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
    const std::optional<ParsedArguments> group = ParseArguments(LevelsSpec(), args, err);
    if (!group) {
        return EXIT_BAD_INPUT;
    }
    // Help comes before the test for a missing subcommand, so `telvanor levels --help` succeeds
    // without one.
    if (group->Has("help")) {
        PrintHelp(LevelsSpec(), out);
        return EXIT_OK;
    }
    if (group->rest.empty()) {
        return BadUsage(err, "levels needs check, solve, generate or ways");
    }
    const std::optional<std::string_view> name = FindSubcommand(LevelsSpec(), group->rest[0], err);
    if (!name) {
        return EXIT_BAD_INPUT;
    }
    // `spec` is a reference, so each row must name a spec that outlives the table, as the static
    // ones do.
    struct Subcommand {
        std::string_view name;
        const CommandSpec& spec;
        int (*run)(const ParsedArguments&, std::ostream&, std::ostream&);
    };
    const Subcommand subcommands[] = {
        {"check", CheckSpec(), &RunCheck},
        {"solve", SolveSpec(), &RunSolve},
        {"generate", GenerateSpec(), &RunGenerate},
        {"ways", WaysSpec(), &RunWays},
    };
    for (const Subcommand& subcommand : subcommands) {
        if (subcommand.name != *name) {
            continue;
        }
        // Drops the subcommand's name and parses what follows: `solve 7 --floors=x` leaves `7
        // --floors=x` for SolveSpec. subspan(1) needs at least one element, which the empty test
        // above ensures.
        const std::optional<ParsedArguments> parsed =
            ParseArguments(subcommand.spec, group->rest.subspan(1), err);
        if (!parsed) {
            return EXIT_BAD_INPUT;
        }
        // Answered before the handler runs, so asking for help on `generate` does not demand a
        // seed.
        if (parsed->Has("help")) {
            PrintHelp(subcommand.spec, out);
            return EXIT_OK;
        }
        return subcommand.run(*parsed, out, err);
    }
    // Reached only when the name found in the spec has no row in the table.
    return EXIT_BAD_INPUT;
}

}  // namespace telvanor
