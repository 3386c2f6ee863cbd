/*
 * Turns the text of a floors file into floor layouts and back, and lays one set of floors over
 * another. The parser holds at most one open floor: a `floor` line opens it, cell rows pile up in
 * it, and a blank line, the next `floor` line or the end of the text closes it, which is when its
 * grid is built and checked. Problems are collected instead of stopping the read, so one pass can
 * report several. A result with a problem leaves here without floors.
 */
#include "levels/floors_file.h"

#include <optional>

#include "levels/text_lines.h"
#include "platform/whole_number.h"
#include "rules/catalogue.h"
#include "rules/start_windows.h"

namespace telvanor {

namespace {

constexpr std::string_view FLOOR_KEYWORD = "floor";
constexpr std::string_view PAR_KEY = "par";
// Counts only as the first character after leading blanks; a '#' behind cells is an unknown
// character of that row.
constexpr char COMMENT_CHAR = '#';
std::string CellName(GridCell cell) {
    return std::to_string(cell.row) + "," + std::to_string(cell.column);
}

std::string KindName(CellKind kind) {
    switch (kind) {
        case CellKind::Window:
            return "a window";
        case CellKind::Obstacle:
            return "an obstacle";
        case CellKind::Wall:
            break;
    }
    return "bare wall";
}

// A floor whose rows are still being read.
struct PendingFloor {
    FloorLayout layout;
    // While false, `layout.number` means nothing: the floor is neither checked against the rules
    // for its number nor stored.
    bool numberValid = false;
    bool rowsValid = true;
    // These are views into the text being parsed, so that text must outlive the floor's closing,
    // when the grid is built from them.
    std::vector<std::string_view> rows;  // as written, top row first
    // Runs parallel to `rows`: the same index gives the file line of that row, for problems found
    // only once the grid exists.
    std::vector<int> rowLines;
};

// Reads a floors file line by line, collecting every problem on the way.
class Parser {
  public:
    explicit Parser(std::string fileName) : fileName_(std::move(fileName)) {}

    void ReadLine(std::string_view text, int line);
    FloorsFile Finish();

  private:
    void Problem(int line, const std::string& reason);
    void StartFloor(const std::vector<std::string_view>& words, int line);
    void ReadKeys(const std::vector<std::string_view>& words, int line, PendingFloor& floor);
    void AddRow(std::string_view row, int line);
    void EndFloor();
    FloorGrid BuildGrid(const PendingFloor& floor) const;
    void CheckBounds(const PendingFloor& floor, const FloorGrid& grid);
    void CheckStartWindow(const PendingFloor& floor, const FloorGrid& grid);

    std::string fileName_;
    std::optional<PendingFloor> pending_;
    // Holds closed floors only, and doubles as the record of which numbers are taken and on which
    // line.
    std::map<int, FloorLayout> floors_;
    std::vector<std::string> errors_;
};

void Parser::Problem(int line, const std::string& reason) {
    errors_.push_back(fileName_ + ":" + std::to_string(line) + ": " + reason);
}

void Parser::ReadLine(std::string_view text, int line) {
    std::string_view trimmed = TrimBlanks(text);
    // Tested before anything touches the open floor, so a comment may stand between two rows
    // without ending the floor, while a blank line there would end it.
    if (!trimmed.empty() && trimmed.front() == COMMENT_CHAR) {
        return;
    }
    if (trimmed.empty()) {
        EndFloor();
        return;
    }
    std::vector<std::string_view> words = SplitWords(trimmed);
    if (words.front() == FLOOR_KEYWORD) {
        // The previous floor must be closed first: only then is its number in `floors_`, where
        // StartFloor looks for duplicates, and StartFloor overwrites `pending_`.
        EndFloor();
        StartFloor(words, line);
        return;
    }
    if (!pending_) {
        Problem(line,
                "expected " + Quoted("floor N") + " to start a floor, found " + Quoted(trimmed));
        return;
    }
    AddRow(trimmed, line);
}

void Parser::StartFloor(const std::vector<std::string_view>& words, int line) {
    PendingFloor floor;
    floor.layout.file = fileName_;
    floor.layout.line = line;
    std::string problem;
    // The lookup answers with the line that already gave the number, or 0 when the number is still
    // free.
    const std::optional<int> number = FloorNumberOfLine(
        words,
        [this](int given) {
            auto before = floors_.find(given);
            return before == floors_.end() ? 0 : before->second.line;
        },
        problem);
    if (number) {
        floor.layout.number = *number;
        floor.numberValid = true;
    } else {
        Problem(line, problem);
    }
    ReadKeys(words, line, floor);
    // Opened even when the number was refused, so that the rows below are still checked as rows
    // instead of each being reported as lacking a `floor` line.
    pending_ = std::move(floor);
}

void Parser::ReadKeys(const std::vector<std::string_view>& words, int line, PendingFloor& floor) {
    // Words 0 and 1 are the keyword and the number, so pairs start at 2: in `floor 5 par 4` the
    // key is word 2 and its value word 3. An unknown key is skipped together with its value, so a
    // `par` pair after it is still read.
    for (std::size_t at = 2; at < words.size(); at += 2) {
        std::string_view key = words[at];
        if (key != PAR_KEY) {
            Problem(line, "unknown key " + Quoted(key) + " (known keys: par)");
            continue;
        }
        if (at + 1 >= words.size()) {
            Problem(line, "key " + Quoted(key) + " has no value");
            return;
        }
        std::optional<int> par = ParseWholeNumber<int>(words[at + 1], Minus::Refused);
        // Only an accepted par counts as given: `par 0 par 4` reports the 0 and stores 4, while
        // `par 4 par 5` reports the second and keeps 4.
        if (floor.layout.par) {
            Problem(line, "key " + Quoted(key) + " is given twice");
        } else if (!par || *par < 1) {
            Problem(line, "par " + Quoted(words[at + 1]) + " is not a whole number from 1");
        } else {
            floor.layout.par = par;
        }
    }
}

void Parser::AddRow(std::string_view row, int line) {
    PendingFloor& floor = *pending_;
    for (std::size_t at = 0; at < row.size(); ++at) {
        if (!CellKindOfChar(row[at])) {
            Problem(line, "unknown character " + Quoted(row.substr(at, 1)) + " in column " +
                              std::to_string(at + 1) + "; a row holds only 'o' (window), " +
                              "'x' (obstacle) and '.' (bare wall)");
            floor.rowsValid = false;
            // One unknown character is reported per row, the leftmost.
            break;
        }
    }
    if (!floor.rows.empty() && row.size() != floor.rows.front().size()) {
        Problem(line, "row of " + std::to_string(row.size()) + " cells where the floor's first " +
                          "row has " + std::to_string(floor.rows.front().size()) +
                          "; rows must be equally long");
        floor.rowsValid = false;
    }
    // Kept even when faulty, so a floor whose only row is bad is not also reported as having no
    // rows; `rowsValid` keeps such rows away from BuildGrid.
    floor.rows.push_back(row);
    floor.rowLines.push_back(line);
}

// Needs at least one row, equal lengths and known characters only, since it sizes the grid by the
// first row and dereferences each cell's kind unchecked; EndFloor calls it only then.
FloorGrid Parser::BuildGrid(const PendingFloor& floor) const {
    const int rows = static_cast<int>(floor.rows.size());
    const int columns = static_cast<int>(floor.rows.front().size());
    FloorGrid grid(rows, columns);
    for (int index = 0; index < rows; ++index) {
        // With three rows, index 0 becomes row 3 and index 2 becomes row 1.
        const int row = rows - index;  // the top row comes first
        for (int column = 1; column <= columns; ++column) {
            grid.Set({row, column}, *CellKindOfChar(floor.rows[index][column - 1]));
        }
    }
    return grid;
}

// Only windows are held to the bounds; obstacles and bare wall may lie outside them. Each row
// gives at most one problem, as the columns rise and every later window in that row would break
// the same bound.
void Parser::CheckBounds(const PendingFloor& floor, const FloorGrid& grid) {
    const int number = floor.layout.number;
    const GridBounds bounds = BoundsOfFloor(number);
    for (int index = 0; index < grid.Rows(); ++index) {
        const int row = grid.Rows() - index;
        const int line = floor.rowLines[index];
        for (int column = 1; column <= grid.Columns(); ++column) {
            if (!grid.IsWindow({row, column})) {
                continue;
            }
            if (row > bounds.topRow) {
                Problem(line, "window " + CellName({row, column}) + " lies above the top-row " +
                                  "bound " + std::to_string(bounds.topRow) + " of floor " +
                                  std::to_string(number));
                break;
            }
            if (column > bounds.rightColumn) {
                Problem(line, "window " + CellName({row, column}) + " lies beyond the " +
                                  "right-column bound " + std::to_string(bounds.rightColumn) +
                                  " of floor " + std::to_string(number));
                break;
            }
        }
    }
}

// The cases go from no start cell, to one outside the grid, to one of the wrong kind, so the
// cell's kind is read only once it is known to lie inside. Problems name the `floor` line, because
// the start follows from the number, not from a row.
void Parser::CheckStartWindow(const PendingFloor& floor, const FloorGrid& grid) {
    const int number = floor.layout.number;
    const std::optional<GridCell> start = StartWindow(number);
    if (!start) {
        Problem(floor.layout.line, "floor " + std::to_string(number) + " has no start window");
    } else if (!grid.Contains(*start)) {
        Problem(floor.layout.line, "the start window " + CellName(*start) + " of floor " +
                                       std::to_string(number) + " lies outside its grid of " +
                                       std::to_string(grid.Rows()) + " rows and " +
                                       std::to_string(grid.Columns()) + " columns");
    } else if (!grid.IsWindow(*start)) {
        Problem(floor.layout.line, "the start window " + CellName(*start) + " of floor " +
                                       std::to_string(number) + " is " + KindName(grid.At(*start)) +
                                       ", not a window");
    }
}

void Parser::EndFloor() {
    if (!pending_) {
        return;
    }
    PendingFloor floor = std::move(*pending_);
    // Moving the value out leaves the optional engaged; without the reset, a blank line followed
    // by a `floor` line would close the same floor twice.
    pending_.reset();
    if (floor.rows.empty()) {
        Problem(floor.layout.line, "the floor has no rows");
    } else if (floor.numberValid && floor.rowsValid) {
        floor.layout.grid = BuildGrid(floor);
        CheckBounds(floor, floor.layout.grid);
        CheckStartWindow(floor, floor.layout.grid);
    }
    // Comes after the checks, which still read the layout that is moved away here.
    if (floor.numberValid) {
        // Kept even with problems, so that a later floor of the same number is reported.
        floors_.emplace(floor.layout.number, std::move(floor.layout));
    }
}

FloorsFile Parser::Finish() {
    // Closes a floor that ends with the text, with no blank line after it. It must run before the
    // errors are moved out, since closing can add some.
    EndFloor();
    FloorsFile result;
    result.errors = std::move(errors_);
    if (result.errors.empty()) {
        result.floors = std::move(floors_);
    }
    return result;
}

}  // namespace

FloorsFile ParseFloors(std::string_view text, const std::string& fileName) {
    Parser parser(fileName);
    ForEachLine(text, [&](std::string_view line, int number) { parser.ReadLine(line, number); });
    return parser.Finish();
}

FloorsFile ReadFloorsFile(const std::filesystem::path& path) {
    return ParseDataFile<FloorsFile>(path, "floors", ParseFloors);
}

std::map<int, FloorLayout> OverlayFloors(std::map<int, FloorLayout> base,
                                         const std::map<int, FloorLayout>& partial) {
    for (const auto& [number, layout] : partial) {
        // Replaces the whole layout, par included: a partial floor written without a par leaves
        // that floor without one. Numbers new to `base` are added.
        base.insert_or_assign(number, layout);
    }
    return base;
}

FloorsFile LoadGameFloors(const std::filesystem::path& shipped,
                          const std::filesystem::path& overlay) {
    FloorsFile game = ReadFloorsFile(shipped);
    // Skipped when the shipped file had problems, as its floors are then empty and every one would
    // be reported missing. The test precedes the overlay, so an overlay cannot fill a gap: without
    // floors 7 and 9, the message counts 2 and names the first of them.
    if (game.Ok()) {
        std::vector<int> missing;
        for (int floor : catalogue::AllFloors()) {
            if (!game.floors.contains(floor)) {
                missing.push_back(floor);
            }
        }
        if (!missing.empty()) {
            game.errors.push_back(EchoPath(shipped) + ": " + std::to_string(missing.size()) +
                                  " floors are missing, the first is floor " +
                                  std::to_string(missing.front()) +
                                  "; the game's own floors file must hold every floor");
            game.floors.clear();
        }
    }
    if (overlay.empty()) {
        return game;
    }
    // Read even when the shipped file failed, so the problems of both files are reported together.
    // The overlay may hold just a few floors; its completeness is not tested.
    FloorsFile extra = ReadFloorsFile(overlay);
    game.errors.insert(game.errors.end(), extra.errors.begin(), extra.errors.end());
    if (!game.Ok()) {
        game.floors.clear();
        return game;
    }
    game.floors = OverlayFloors(std::move(game.floors), extra.floors);
    return game;
}

std::string FormatFloors(const std::map<int, FloorLayout>& floors,
                         const std::vector<std::string>& header) {
    std::string text;
    for (const std::string& line : header) {
        // A header entry must be a single line, since only its start gets the "# ".
        text += line.empty() ? "#\n" : "# " + line + "\n";
    }
    for (const auto& [number, layout] : floors) {
        // The leading newline makes the blank line that separates this floor from the header or
        // the floor before.
        text += "\nfloor " + std::to_string(number);
        if (layout.par) {
            text += " par " + std::to_string(*layout.par);
        }
        text += "\n";
        const FloorGrid& grid = layout.grid;
        // Counts down to write the top row first, the order BuildGrid expects when the text is
        // read again.
        for (int row = grid.Rows(); row >= 1; --row) {
            for (int column = 1; column <= grid.Columns(); ++column) {
                text += CharOfCellKind(grid.At({row, column}));
            }
            text += "\n";
        }
    }
    return text;
}

}  // namespace telvanor
