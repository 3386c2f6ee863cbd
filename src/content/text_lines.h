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

// A whole decimal number written with digits only.
std::optional<int> ParseWholeNumber(std::string_view text);

// 'text', for messages.
std::string Quoted(std::string_view text);

// Calls `read` with each line of the text (without its '\n') and its number, from 1.
void ForEachLine(std::string_view text, const std::function<void(std::string_view, int)>& read);

// The whole contents of a regular file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace telvanor
