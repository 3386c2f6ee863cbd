#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace telvanor {

// The longest part of a line a message repeats.
inline constexpr std::size_t MAX_ECHOED_CHARACTERS = 80;
// The longest path a message repeats: any path the system takes (PATH_MAX).
inline constexpr std::size_t MAX_ECHOED_PATH_CHARACTERS = 4096;

// Text taken from a file or an argument, ready to go into a message: control characters (ESC,
// NUL, ...) written as \e, \0, \xNN, and cut after 80 characters with "..." so a huge line
// gives a short message (`limit` characters for text that is not one line of a file).
std::string EchoText(std::string_view text, std::size_t limit = MAX_ECHOED_CHARACTERS);

// A whole message that may carry paths or arguments (an exception's what()), escaped the same
// way and cut only past 16 KiB.
std::string EchoMessage(std::string_view message);

// A path for a message, escaped as EchoText escapes and cut only past PATH_MAX: every path a
// message names goes through here, so that one given as `--out $'\e[2J'` never reaches the
// terminal raw.
std::string EchoPath(const std::filesystem::path& path);

}  // namespace telvanor
