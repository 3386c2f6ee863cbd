#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// The files that make up a game's progress as the database's opening sees them before SQLite
// does: the names beside the file, the refusal to open one, and the checks of the main file's
// header and of its write-ahead log.
namespace telvanor::database_files {

// The files SQLite keeps beside a database: its write-ahead log and the log's index, and the
// rollback journal of a file that never switched to the log.
inline constexpr std::array<std::string_view, 3> COMPANION_SUFFIXES = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix);
// Whether anything (a link included) is at the path.
bool Exists(const std::filesystem::path& path);

// A refusal to open an existing file (StorageError): says what is wrong, that nothing was
// touched, and, unless another copy of the game holds it, which files to move away for a new
// start.
[[noreturn]] void Refuse(const std::filesystem::path& file, const std::string& problem,
                         bool inUse = false);

// Reads the database header with plain file reads before SQLite sees the file: a file that
// is not a Telvanor database is refused before SQLite could roll back a journal, replay a
// write-ahead log or create files beside it.
void CheckHeader(const std::filesystem::path& file);

// Checks the write-ahead log beside the file before SQLite sees it, and refuses one that
// SQLite would quietly cut short (see the definition).
void CheckLog(const std::filesystem::path& file);

}  // namespace telvanor::database_files
