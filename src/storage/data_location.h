#pragma once

#include <filesystem>
#include <string_view>

// Where Telvanor keeps its data on the user's machine, following the XDG base directory rules
// that desktop Linux applications share.
namespace telvanor {

// The one database file that holds the progress (and, later, the analytics outbox and the
// notification schedule), inside the data directory.
inline constexpr std::string_view DATABASE_FILE_NAME = "telvanor.db";

// $XDG_DATA_HOME/telvanor when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/telvanor when HOME is. Throws StorageError when neither is usable.
std::filesystem::path DefaultDataDirectory();

// The same rule applied to given values of XDG_DATA_HOME and HOME (nullptr: not set), so the
// rule can be checked without changing the process environment.
std::filesystem::path DataDirectoryFrom(const char* xdgDataHome, const char* home);

// DefaultDataDirectory() / DATABASE_FILE_NAME.
std::filesystem::path DefaultDatabaseFile();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config when HOME is; empty when neither is usable.
std::filesystem::path ConfigHomeFrom(const char* xdgConfigHome, const char* home);

// Where the user's own systemd units live, the folder the user manager reads first among the
// user's: ConfigHomeFrom(...) / "systemd/user", from the environment; empty when there is none.
std::filesystem::path UserUnitFolder();

}  // namespace telvanor
