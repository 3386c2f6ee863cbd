/*
 * Turns XDG variables and HOME into the folders for the database and for systemd user units. The
 * functions taking values hold the rules; the others feed them the environment. With no usable
 * value, the data side throws while the configuration side returns an empty path.
 */
#include "storage/data_location.h"

#include <cstdlib>
#include <string>

#include "storage/storage_error.h"

namespace telvanor {

namespace {

constexpr std::string_view APP_FOLDER = "telvanor";

// The XDG rules ignore unset, empty and relative values alike: a relative path would make
// the data's place depend on the directory the game was started from.
bool IsUsable(const char* value) {
    // The null test comes first because a path cannot be built from a null pointer.
    return value != nullptr && *value != '\0' && std::filesystem::path(value).is_absolute();
}

}  // namespace

std::filesystem::path DataDirectoryFrom(const char* xdgDataHome, const char* home) {
    if (IsUsable(xdgDataHome)) {
        return std::filesystem::path(xdgDataHome) / APP_FOLDER;
    }
    // With "data" and "/home/u", the relative first value is skipped and the result is
    // /home/u/.local/share/telvanor.
    if (IsUsable(home)) {
        return std::filesystem::path(home) / ".local" / "share" / APP_FOLDER;
    }
    throw StorageError(std::string(DATABASE_FILE_NAME),
                       "nowhere to keep it: neither XDG_DATA_HOME nor HOME is set to an "
                       "absolute path");
}

std::filesystem::path DefaultDataDirectory() {
    return DataDirectoryFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path DefaultDatabaseFile() {
    return DefaultDataDirectory() / DATABASE_FILE_NAME;
}

std::filesystem::path ConfigHomeFrom(const char* xdgConfigHome, const char* home) {
    if (IsUsable(xdgConfigHome)) {
        return xdgConfigHome;
    }
    if (IsUsable(home)) {
        return std::filesystem::path(home) / ".config";
    }
    return {};
}

std::filesystem::path UserUnitFolder() {
    const std::filesystem::path config =
        ConfigHomeFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // Appending to an empty path would give the relative "systemd/user", resolved against the
    // working directory.
    return config.empty() ? config : config / "systemd" / "user";
}

}  // namespace telvanor
