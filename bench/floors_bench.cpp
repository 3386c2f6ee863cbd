// What `telvanor levels check` costs on the shipped floors, which every test run pays: it must
// stay within a few seconds on one core.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "levels/floor_check.h"
#include "levels/floors_file.h"

namespace telvanor {
namespace {

const FloorsFile& ShippedFloors() {
    static const FloorsFile file = [] {
        FloorsFile read = ReadFloorsFile(std::string(TELVANOR_SOURCE_DIR) + "/data/floors.txt");
        if (!read.Ok()) {
            throw std::runtime_error(read.errors.front());
        }
        return read;
    }();
    return file;
}

// Proving every floor: par, trap-freedom and the replay of the solution, as the check does.
void CheckEveryFloor(benchmark::State& state) {
    const FloorsFile& file = ShippedFloors();
    for (auto _ : state) {
        int passed = 0;
        for (const auto& [number, layout] : file.floors) {
            passed += CheckFloor(layout).Passed() ? 1 : 0;
        }
        benchmark::DoNotOptimize(passed);
    }
    state.counters["floors"] = static_cast<double>(file.floors.size());
}
BENCHMARK(CheckEveryFloor)->Unit(benchmark::kMillisecond);

// The epic tower alone: the search stops at its limit and a beam search looks for a way.
void CheckTheTower(benchmark::State& state) {
    const FloorLayout& tower = ShippedFloors().floors.at(3001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckFloor(tower).Passed());
    }
}
BENCHMARK(CheckTheTower)->Unit(benchmark::kMillisecond);

void ParseTheFloorsFile(benchmark::State& state) {
    const std::string path = std::string(TELVANOR_SOURCE_DIR) + "/data/floors.txt";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadFloorsFile(path).floors.size());
    }
}
BENCHMARK(ParseTheFloorsFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvanor
