#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_files.h"

// The small pieces of reading the game's line-based data files (the floors, the ways): lines,
// words, whole numbers, quoting in messages.
namespace telvanor {

// The text without the spaces, tabs and carriage returns around it.
std::string_view TrimBlanks(std::string_view text);

// The words of a line, separated by spaces or tabs.
std::vector<std::string_view> SplitWords(std::string_view text);

// The floor number of a data file's `floor N ...` line, split into words: nothing, with the
// reason in `problem`, when N is missing, not a number, not a floor of the game, or given
// before (`lineGivenBefore(N)`, 0 when not).
std::optional<int> FloorNumberOfLine(const std::vector<std::string_view>& words,
                                     const std::function<int(int)>& lineGivenBefore,
                                     std::string& problem);

// 'text', for messages: made safe for the terminal and cut short when long (EchoText).
std::string Quoted(std::string_view text);

// Calls `read` with each line of the text (without its '\n') and its number, from 1.
void ForEachLine(std::string_view text, const std::function<void(std::string_view, int)>& read);

// `parse(text, fileName)` on a file's contents; a file that cannot be read gives a result
// whose one error says so ("PATH: cannot read the KIND file", and why when it is there but not
// readable: a folder, a device, larger than MAX_FLOORS_OR_WAYS_BYTES, ...).
template <typename Result, typename Parse>
Result ParseDataFile(const std::filesystem::path& path, std::string_view kind, Parse parse) {
    UserFile file = ReadUserFile(path, MAX_FLOORS_OR_WAYS_BYTES);
    if (!file.text) {
        Result result;
        result.errors.push_back(EchoPath(path) + ": cannot read the " + std::string(kind) +
                                " file" + (file.missing ? "" : " (" + file.problem + ")"));
        return result;
    }
    return parse(*file.text, EchoPath(path));
}

}  // namespace telvanor
