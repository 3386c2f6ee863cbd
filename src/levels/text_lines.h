#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// 'text', for messages.
std::string Quoted(std::string_view text);

// Calls `read` with each line of the text (without its '\n') and its number, from 1.
void ForEachLine(std::string_view text, const std::function<void(std::string_view, int)>& read);

// The whole contents of a regular file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// `parse(text, fileName)` on a file's contents; a file that cannot be read gives a result
// whose one error says so ("PATH: cannot read the KIND file").
template <typename Result, typename Parse>
Result ParseDataFile(const std::filesystem::path& path, std::string_view kind, Parse parse) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        Result result;
        result.errors.push_back(path.string() + ": cannot read the " + std::string(kind) + " file");
        return result;
    }
    return parse(*text, path.string());
}

}  // namespace telvanor
