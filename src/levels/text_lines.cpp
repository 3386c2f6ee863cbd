/*
 * Cuts text into lines and blank-separated words, and checks the floor number in a line's second
 * word. Trimmed text, words and lines are views into the caller's text, so that text must outlive
 * them. Errors are reported as message text, with the offending word quoted through EchoText.
 */
#include "levels/text_lines.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/whole_number.h"
#include "rules/catalogue.h"

namespace telvanor {

namespace {

// Carriage return counts as a blank because ForEachLine cuts only at the newline and leaves it on
// lines ending in CRLF.
constexpr std::string_view BLANKS = " \t\r";

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(BLANKS, at)) != std::string_view::npos) {
        std::size_t end = text.find_first_of(BLANKS, at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Needs at least one word, as the first is quoted when no number follows. Writes `problem` only on
// failure; a positive result from lineGivenBefore marks a duplicate floor.
std::optional<int> FloorNumberOfLine(const std::vector<std::string_view>& words,
                                     const std::function<int(int)>& lineGivenBefore,
                                     std::string& problem) {
    const std::optional<int> number =
        words.size() > 1 ? ParseWholeNumber<int>(words[1], Minus::Refused) : std::nullopt;
    if (words.size() < 2) {
        problem = Quoted(words.front()) + " needs a floor number";
    } else if (!number) {
        problem = Quoted(words[1]) + " is not a floor number";
    } else if (!catalogue::IsFloor(*number)) {
        problem = "floor " + std::to_string(*number) +
                  " is not a floor of the game (floors are 1 to 316, 1001, 2001, 3001 and 4001)";
    } else if (const int before = lineGivenBefore(*number); before > 0) {
        problem = "floor " + std::to_string(*number) + " is given twice (first at line " +
                  std::to_string(before) + ")";
    } else {
        return number;
    }
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(EchoText(text));
    quoted.push_back('\'');
    return quoted;
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view, int)>& read) {
    int line = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        read(text.substr(at, end - at), ++line);
        at = end + 1;
    }
}

}  // namespace telvanor
