#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/echo_text.h"
#include "platform/replacing_file.h"

// Reading the files a player or designer names (settings, scripts, floors and ways files) and
// writing the files the commands make, the same careful way everywhere: only regular files are
// read, never more than a cap; a file is replaced whole or not at all; text from a file that
// goes back into a message is made safe for the terminal.
namespace telvanor {

// The largest settings file or script read: far beyond any real one.
inline constexpr std::uintmax_t MAX_SETTINGS_OR_SCRIPT_BYTES = 1U << 20;  // 1 MiB
// The largest floors or ways file read: the game's own are about 20 KiB; this allows several
// hundred times as many floors, each as large as its bounds let it be.
inline constexpr std::uintmax_t MAX_FLOORS_OR_WAYS_BYTES = 16U << 20;  // 16 MiB

// The contents of a file, or why there are none.
struct UserFile {
    std::optional<std::string> text;
    std::string problem;   // "it is a folder, not a file", "no such file", ...
    bool missing = false;  // there is nothing at the path
};

// The whole contents of the regular file at `path`, at most `limit` bytes. A folder, a device,
// a pipe or a socket is not read at all (so /dev/zero or a FIFO never hangs the reader), nor a
// file larger than `limit`.
UserFile ReadUserFile(const std::filesystem::path& path, std::uintmax_t limit);
// The same from a stream (standard input), which may be a pipe: read up to `limit` bytes.
UserFile ReadUserStream(std::istream& in, std::uintmax_t limit);

// "1 MiB", "16 MiB", "512 bytes": a limit in words.
std::string SizeInWords(std::uintmax_t bytes);

// The most problems a command lists before it says how many more there are.
inline constexpr std::size_t MAX_LISTED_PROBLEMS = 20;

// Writes the problems one a line, the first 20 of them and then "and N more problems".
void WriteProblems(std::ostream& err, const std::vector<std::string>& problems);

}  // namespace telvanor
