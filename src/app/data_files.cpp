#include "app/data_files.h"

#include <stdexcept>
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

}  // namespace

std::filesystem::path ShippedFloorsFile() {
    const std::filesystem::path folder = ExecutableFolder();
    if (!folder.empty()) {
        // Beside the executable, then where an installed game keeps it (share/telvanor
        // relative to bin/, wherever the prefix is).
        for (const std::filesystem::path& candidate :
             {folder / "data" / FLOORS_FILE_NAME,
              folder / TELVANOR_INSTALLED_DATA_DIR / FLOORS_FILE_NAME}) {
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) {
                return candidate.lexically_normal();
            }
        }
    }
    return std::filesystem::path(TELVANOR_DATA_DIR) / FLOORS_FILE_NAME;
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
