#include "app/data_files.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "levels/floors_file.h"

namespace telvanor {

namespace {

constexpr const char* FLOORS_FILE_NAME = "floors.txt";
constexpr const char* WAYS_FILE_NAME = "ways.txt";

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : executable.parent_path();
}

std::filesystem::path& ChosenDataFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The build tree `folder` is in, or is, and its source tree: the tree whose top holds a
// CMakeCache.txt naming this project's source folder. Nothing else: an installed game, or a
// folder of another project's build gives none. The binary names no folder of the machine it
// was built on, so that two builds in different folders are the same.
struct BuildTree {
    std::filesystem::path build;
    std::filesystem::path source;
};
std::optional<BuildTree> BuildTreeOf(const std::filesystem::path& folder) {
    constexpr std::string_view SOURCE_KEY = "telvanor_SOURCE_DIR:STATIC=";
    for (std::filesystem::path dir = folder.lexically_normal(); !dir.empty();
         dir = dir.parent_path()) {
        std::ifstream cache(dir / "CMakeCache.txt");
        if (cache) {
            std::string line;
            while (std::getline(cache, line)) {
                if (line.starts_with(SOURCE_KEY)) {
                    return BuildTree{dir, std::filesystem::path(line.substr(SOURCE_KEY.size()))};
                }
            }
            return std::nullopt;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

// The source tree's data folder when `folder` is in a build tree, else nothing.
std::filesystem::path SourceDataFolder(const std::filesystem::path& folder) {
    const std::optional<BuildTree> tree = BuildTreeOf(folder);
    return tree ? tree->source / "data" : std::filesystem::path();
}

}  // namespace

void UseDataFolder(const std::filesystem::path& folder) {
    ChosenDataFolder() = folder;
}

std::filesystem::path ShippedFloorsFile() {
    if (!ChosenDataFolder().empty()) {
        return ChosenDataFolder() / FLOORS_FILE_NAME;
    }
    const std::filesystem::path folder = ExecutableFolder();
    // A program of the build tree reads the source tree's data, so a build always reads the
    // file as it is being edited; an installed one only ever its own.
    if (folder.empty()) {
        return std::filesystem::path(TELVANOR_INSTALLED_FULL_DATA_DIR) / FLOORS_FILE_NAME;
    }
    if (const std::filesystem::path source = SourceDataFolder(folder); !source.empty()) {
        return source / FLOORS_FILE_NAME;
    }
    // Beside the executable when it is there, else where an installed game keeps it
    // (share/telvanor relative to games/ or bin/, wherever the prefix is).
    const std::filesystem::path beside = folder / "data" / FLOORS_FILE_NAME;
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside.lexically_normal();
    }
    return (folder / TELVANOR_INSTALLED_DATA_DIR / FLOORS_FILE_NAME).lexically_normal();
}

std::filesystem::path ShippedLocaleFolder() {
    const std::filesystem::path folder = ExecutableFolder();
    if (folder.empty()) {
        return TELVANOR_INSTALLED_FULL_LOCALE_DIR;
    }
    // The build tree's own catalogues, as the build compiles them from po/.
    if (const std::optional<BuildTree> tree = BuildTreeOf(folder)) {
        return tree->build / "locale";
    }
    return (folder / TELVANOR_INSTALLED_LOCALE_DIR).lexically_normal();
}

const std::map<int, FloorLayout>& ShippedFloorLayouts() {
    static const std::map<int, FloorLayout> floors = [] {
        FloorsFile read = ReadFloorsFile(ShippedFloorsFile());
        if (!read.Ok()) {
            throw std::runtime_error(read.errors.front());
        }
        return std::move(read.floors);
    }();
    return floors;
}

std::filesystem::path ShippedWaysFile() {
    return ShippedFloorsFile().parent_path() / WAYS_FILE_NAME;
}

const std::map<int, FloorWay>& ShippedWays() {
    static const std::map<int, FloorWay> ways = [] {
        WaysFile read = ReadWaysFile(ShippedWaysFile());
        if (!read.Ok()) {
            throw std::runtime_error(read.errors.front());
        }
        return std::move(read.ways);
    }();
    return ways;
}

}  // namespace telvanor
