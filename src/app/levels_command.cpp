#include "app/levels_command.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "app/data_files.h"
#include "cleaner/start_windows.h"
#include "content/floor_check.h"
#include "content/floors_file.h"
#include "content/generator.h"
#include "content/move_graph.h"
#include "core/catalogue.h"

namespace telvanor {

namespace {

constexpr std::string_view USAGE =
    "Usage: telvanor levels check [FILE]\n"
    "       telvanor levels solve N [--floors FILE]\n"
    "       telvanor levels generate --seed S [--out FILE]\n"
    "\n"
    "  check     validate and solve every floor of FILE (the game's own floors file by\n"
    "            default): a row per floor with its size, windows, par and whether it is\n"
    "            free of traps, then a summary; exits 1 when a floor fails, 2 on a bad file\n"
    "  solve     print floor N and a shortest way to clean it; --floors lays the floors of\n"
    "            FILE over the game's own\n"
    "  generate  write a whole floors file made from the seed S to FILE (default: standard\n"
    "            output)\n";

int BadUsage(std::ostream& err, const std::string& reason) {
    err << "telvanor levels: " << reason << "; see telvanor levels --help\n";
    return EXIT_BAD_INPUT;
}

int ReportBadFile(const FloorsFile& file, std::ostream& err) {
    for (const std::string& error : file.errors) {
        err << error << '\n';
    }
    err << "telvanor levels: the floors file has " << file.errors.size()
        << (file.errors.size() == 1 ? " problem\n" : " problems\n");
    return EXIT_BAD_INPUT;
}

template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string SizeText(int rows, int columns) {
    return std::to_string(rows) + "x" + std::to_string(columns);
}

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
    out << std::setw(5) << check.number << "  " << std::left << std::setw(6)
        << SizeText(check.rows, check.columns) << std::right << std::setw(8) << check.windows
        << "  " << std::left << std::setw(9) << ParText(check.solution) << TrapText(check.traps)
        << std::right << (check.Passed() ? "" : "  FAIL") << '\n';
}

int CheckFloors(const FloorsFile& file, std::ostream& out, std::ostream& err) {
    out << "floor  size   windows  par      trap-free\n";
    int failed = 0;
    int bounded = 0;
    for (const auto& [number, layout] : file.floors) {
        const FloorCheck check = CheckFloor(layout);
        PrintCheckRow(check, out);
        for (const std::string& problem : check.problems) {
            err << layout.Where() << ": floor " << number << ": " << problem << '\n';
        }
        failed += check.Passed() ? 0 : 1;
        bounded += check.solution.outcome == SolveOutcome::Solved ? 1 : 0;
    }
    const std::size_t count = file.floors.size();
    out << count << (count == 1 ? " floor: " : " floors: ") << count - failed << " passed, "
        << failed << " failed; " << count - bounded << " with a proven par, " << bounded
        << " with a verified way and a bound (least..found)\n";
    return failed == 0 ? EXIT_OK : EXIT_FAILED;
}

int RunCheck(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) {
        return BadUsage(err, "check takes at most one file");
    }
    const FloorsFile file = args.empty() ? LoadGameFloors(ShippedFloorsFile(), {})
                                         : ReadFloorsFile(std::filesystem::path(args.front()));
    if (!file.Ok()) {
        return ReportBadFile(file, err);
    }
    return CheckFloors(file, out, err);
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
    for (int row = grid.Rows(); row >= 1; --row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            out << CharOfCellKind(grid.At({row, column}));
        }
        out << '\n';
    }
}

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
    const FloorsFile file = LoadGameFloors(ShippedFloorsFile(), overlay);
    if (!file.Ok()) {
        return ReportBadFile(file, err);
    }
    const FloorLayout& layout = file.floors.at(*floor);
    PrintFloor(layout, out);
    const FloorSolution solution = SolveFloor(MoveGraph(layout), CheckLimitsOf(*floor));
    if (!solution.Finishable()) {
        err << "telvanor levels: floor " << *floor << " cannot be finished"
            << (solution.outcome == SolveOutcome::GaveUp ? " within the search's limits" : "")
            << '\n';
        return EXIT_FAILED;
    }
    PrintSolution(layout, solution, out);
    return EXIT_OK;
}

int RunGenerate(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> target;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--seed" && at + 1 < args.size()) {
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
    const std::string text = FormatFloors(GenerateFloors(*seed), GeneratedFileHeader(*seed));
    if (!target) {
        out << text;
        return EXIT_OK;
    }
    std::ofstream file(*target, std::ios::binary);
    file << text;
    file.close();
    if (!file) {
        err << "telvanor levels: cannot write " << target->string() << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int RunLevels(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return BadUsage(err, "levels needs check, solve or generate");
    }
    const std::string_view command = args.front();
    const std::span<const std::string_view> rest = args.subspan(1);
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
    return BadUsage(err, "unknown levels command '" + std::string(command) + "'");
}

}  // namespace telvanor
