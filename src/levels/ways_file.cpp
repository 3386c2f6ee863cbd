/*
 * Turns the text of a ways file into ways keyed by floor, writes such text again, and judges a way
 * against a floor's layout. Parsing passes each line to one WaysParser, which gathers problems
 * instead of stopping at the first, and its Finish gives out ways only when there were none. The
 * fingerprint ties a way to a grid: WayFor stores it, the file carries it as hexadecimal text, and
 * WayFits and WayProblem compute it anew and compare before they replay the swipes. Parser and
 * formatter share the key names and the digit count, so a change to either alters the file format.
 */
#include "levels/ways_file.h"

#include <charconv>
#include <system_error>

#include "levels/floor_check.h"
#include "levels/replay.h"
#include "levels/text_lines.h"

namespace telvanor {

namespace {

constexpr std::string_view FLOOR_KEYWORD = "floor";
constexpr std::string_view LAYOUT_KEY = "layout";
constexpr std::string_view WAY_KEY = "way";
constexpr char COMMENT_CHAR = '#';
constexpr int FINGERPRINT_DIGITS = 16;

// The length test demands the full width, and 16 hexadecimal digits cannot overflow 64 bits. The
// end test catches a bad character later on: in "3f9ac1e0b4d2a7cg" the conversion succeeds but
// stops at the 'g', so the text is refused.
std::optional<std::uint64_t> ParseFingerprint(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != FINGERPRINT_DIGITS || error != std::errc{} ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Fills the digits from the right, four bits at a time, and keeps the leading zeros that
// ParseFingerprint needs: 0x1f gives fourteen zeros and then "1f".
std::string FingerprintText(std::uint64_t fingerprint) {
    std::string text(FINGERPRINT_DIGITS, '0');
    for (int at = FINGERPRINT_DIGITS - 1; at >= 0; --at, fingerprint >>= 4) {
        text[static_cast<std::size_t>(at)] = "0123456789abcdef"[fingerprint & 0xf];
    }
    return text;
}

std::string LettersOf(const std::vector<SlideDirection>& swipes) {
    std::string letters;
    for (SlideDirection swipe : swipes) {
        letters += SwipeLetter(swipe);
    }
    return letters;
}

// Reads one file's lines, collecting every problem on the way.
class WaysParser {
  public:
    explicit WaysParser(std::string fileName) : fileName_(std::move(fileName)) {}

    // Lines must come in file order, since a floor given twice is found by looking at the ways
    // kept so far.
    void ReadLine(std::string_view text, int line);
    // Moves the parser's contents out, so it is called once, after the last line.
    WaysFile Finish();

  private:
    void Problem(int line, const std::string& reason) {
        errors_.push_back(fileName_ + ":" + std::to_string(line) + ": " + reason);
    }
    std::optional<int> FloorNumber(const std::vector<std::string_view>& words, int line);
    bool ReadKeys(const std::vector<std::string_view>& words, int line, FloorWay& way);
    bool ReadSwipes(std::string_view letters, int line, FloorWay& way);

    std::string fileName_;
    // Holds ways from lines that passed every check; FloorNumber looks here for a floor given
    // before.
    std::map<int, FloorWay> ways_;
    std::vector<std::string> errors_;
};

void WaysParser::ReadLine(std::string_view text, int line) {
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == COMMENT_CHAR) {
        return;
    }
    const std::vector<std::string_view> words = SplitWords(trimmed);
    if (words.front() != FLOOR_KEYWORD) {
        Problem(line, "expected " + Quoted("floor N layout FINGERPRINT way SWIPES") + ", found " +
                          Quoted(trimmed));
        return;
    }
    // A bad floor number does not end the line's reading: the keys are still checked, so that one
    // pass reports the problems of both. The 0 put in `way.number` then never gets out, because
    // the way is dropped below.
    const std::optional<int> number = FloorNumber(words, line);
    FloorWay way;
    way.number = number.value_or(0);
    way.file = fileName_;
    way.line = line;
    // ReadKeys stands first so that it runs even without a number; swapped, the short circuit
    // would hide the problems in the keys.
    if (ReadKeys(words, line, way) && number) {
        ways_.emplace(*number, std::move(way));
    }
}

std::optional<int> WaysParser::FloorNumber(const std::vector<std::string_view>& words, int line) {
    std::string problem;
    const std::optional<int> number = FloorNumberOfLine(
        words,
        [this](int floor) {
            // Lines are counted from 1, so 0 can stand for "not given before".
            auto before = ways_.find(floor);
            return before == ways_.end() ? 0 : before->second.line;
        },
        problem);
    if (!number) {
        Problem(line, problem);
    }
    return number;
}

// Reads the pairs after "floor N" in either order and fills `way` as it goes. On false, `way` may
// be half filled and must not be kept.
bool WaysParser::ReadKeys(const std::vector<std::string_view>& words, int line, FloorWay& way) {
    bool ok = true;
    bool layoutGiven = false;
    bool wayGiven = false;
    // Words 0 and 1 are the keyword and the number. Stepping by two also passes over the value of
    // an unknown or repeated key, so that value is not taken for a key itself.
    for (std::size_t at = 2; at < words.size(); at += 2) {
        const std::string_view key = words[at];
        if (key != LAYOUT_KEY && key != WAY_KEY) {
            Problem(line, "unknown key " + Quoted(key) + " (known keys: layout, way)");
            ok = false;
            continue;
        }
        bool& given = key == LAYOUT_KEY ? layoutGiven : wayGiven;
        if (at + 1 >= words.size()) {
            Problem(line, "key " + Quoted(key) + " has no value");
            // Only the last word can lack a value, so no pairs are left to read; returning here
            // also skips the test for missing keys.
            return false;
        }
        if (given) {
            Problem(line, "key " + Quoted(key) + " is given twice");
            ok = false;
            continue;
        }
        // Marked before the value is judged, so that a malformed value is reported once and not
        // also as a missing key.
        given = true;
        if (key == WAY_KEY) {
            // The call comes before `&& ok` so that the swipes are checked even after an earlier
            // problem on the line.
            ok = ReadSwipes(words[at + 1], line, way) && ok;
        } else if (std::optional<std::uint64_t> fingerprint = ParseFingerprint(words[at + 1])) {
            way.layout = *fingerprint;
        } else {
            Problem(line, "layout " + Quoted(words[at + 1]) + " is not a fingerprint of " +
                              std::to_string(FINGERPRINT_DIGITS) + " hexadecimal digits");
            ok = false;
        }
    }
    for (auto [given, key] : {std::pair{layoutGiven, LAYOUT_KEY}, std::pair{wayGiven, WAY_KEY}}) {
        if (!given) {
            Problem(line, "the floor's " + Quoted(key) + " is missing");
            ok = false;
        }
    }
    return ok;
}

// Stops at the first unknown letter, with places counted from 1: "RUX" reports 'X' at place 3. The
// swipes added before it stay in `way`, which the caller then discards.
bool WaysParser::ReadSwipes(std::string_view letters, int line, FloorWay& way) {
    for (std::size_t at = 0; at < letters.size(); ++at) {
        const std::optional<SlideDirection> swipe = SwipeOfLetter(letters[at]);
        if (!swipe) {
            Problem(line, "unknown swipe " + Quoted(letters.substr(at, 1)) + " at place " +
                              std::to_string(at + 1) + " of the way; a way holds only 'U' " +
                              "(up), 'D' (down), 'L' (left) and 'R' (right)");
            return false;
        }
        way.swipes.push_back(*swipe);
    }
    return true;
}

WaysFile WaysParser::Finish() {
    WaysFile result;
    result.errors = std::move(errors_);
    // One problem anywhere withholds all the ways, including those from good lines.
    if (result.errors.empty()) {
        result.ways = std::move(ways_);
    }
    return result;
}

}  // namespace

std::string FloorWay::Where() const {
    return file.empty() ? "floor " + std::to_string(number) : file + ":" + std::to_string(line);
}

// The result is stored in ways files, so a change to the constants, the order of the cells or
// their characters makes the stored fingerprints stop matching.
std::uint64_t LayoutFingerprint(const FloorGrid& grid) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // The size goes in first, as text such as "3x4", so the grid's shape counts as well as its
    // cells.
    const std::string size = std::to_string(grid.Rows()) + "x" + std::to_string(grid.Columns());
    for (char c : size) {
        mix(static_cast<unsigned char>(c));
    }
    // Goes from the highest row down to row 1, with a line break ahead of each row's cells.
    for (int row = grid.Rows(); row >= 1; --row) {
        mix('\n');
        for (int column = 1; column <= grid.Columns(); ++column) {
            mix(static_cast<unsigned char>(CharOfCellKind(grid.At({row, column}))));
        }
    }
    return hash;
}

WaysFile ParseWays(std::string_view text, const std::string& fileName) {
    WaysParser parser(fileName);
    ForEachLine(text, [&](std::string_view line, int number) { parser.ReadLine(line, number); });
    return parser.Finish();
}

// A read failure comes back in `errors`, just as a parse problem does, so callers test Ok() for
// both.
WaysFile ReadWaysFile(const std::filesystem::path& path) {
    return ParseDataFile<WaysFile>(path, "ways", ParseWays);
}

// The floor number comes from the map key. A way needs at least one swipe to be read again:
// without any, the line would end after the key and ReadKeys would report that it has no value.
std::string FormatWays(const std::map<int, FloorWay>& ways,
                       const std::vector<std::string>& header) {
    std::string text;
    for (const std::string& line : header) {
        // An empty header line becomes a bare "#", with no trailing space.
        text += line.empty() ? "#\n" : "# " + line + "\n";
    }
    if (!header.empty()) {
        text += "\n";
    }
    for (const auto& [number, way] : ways) {
        text += "floor " + std::to_string(number) + " " + std::string(LAYOUT_KEY) + " " +
                FingerprintText(way.layout) + " " + std::string(WAY_KEY) + " " +
                LettersOf(way.swipes) + "\n";
    }
    return text;
}

// `file` and `line` keep their defaults, so Where() names the floor instead of a place in a file.
FloorWay WayFor(const FloorLayout& layout, std::vector<SlideDirection> swipes) {
    FloorWay way;
    way.number = layout.number;
    way.layout = LayoutFingerprint(layout.grid);
    way.swipes = std::move(swipes);
    return way;
}

// The fingerprint is compared first, so a way for another grid is never replayed. The emptiness
// test is needed because `finishedAfter` is 0 for a way that does not finish, which would equal
// the length of an empty way.
bool WayFits(const FloorWay& way, const FloorLayout& layout) {
    return way.layout == LayoutFingerprint(layout.grid) && !way.swipes.empty() &&
           ReplaySwipes(layout, way.swipes).finishedAfter == static_cast<int>(way.swipes.size());
}

// The tests run from the most basic to the finest and the first failure is returned, so the length
// is judged only for a way that fits the layout and ends exactly when the floor is done.
std::optional<std::string> WayProblem(const FloorWay& way, const FloorLayout& layout,
                                      const FloorSolution& solution) {
    const std::string floor = "floor " + std::to_string(layout.number) + ": ";
    const int length = static_cast<int>(way.swipes.size());
    const int found = static_cast<int>(solution.swipes.size());
    if (way.layout != LayoutFingerprint(layout.grid)) {
        return floor + "the way was found for another layout of the floor than " + layout.Where() +
               " (`telvanor levels ways` finds the ways again)";
    }
    const ReplayResult replay = ReplaySwipes(layout, way.swipes);
    if (replay.finishedAfter == 0) {
        return floor + "the way " + LettersOf(way.swipes) + " leaves " +
               std::to_string(replay.dirtyWindows) + " windows dirty";
    }
    // The floor was done before the way ended: a way of 7 swipes that finishes after 5 has two to
    // spare.
    if (replay.finishedAfter != length) {
        return floor + "the way cleans the last window with swipe " +
               std::to_string(replay.finishedAfter) + " of its " + std::to_string(length);
    }
    // Against a proven par, a shorter way is a contradiction too, so any difference is reported
    // and not just a longer way.
    if (solution.outcome == SolveOutcome::Shortest && length != found) {
        return floor + "the way takes " + std::to_string(length) + " swipes where the par is " +
               std::to_string(found);
    }
    // Without a proven par the solver's way is merely an upper bound, so a shorter or equal way
    // passes. If the solver found no way at all, the length is not judged.
    if (solution.Finishable() && length > found) {
        return floor + "the way takes " + std::to_string(length) + " swipes where the solver's " +
               "takes " + std::to_string(found);
    }
    return std::nullopt;
}

}  // namespace telvanor
