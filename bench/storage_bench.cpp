// What a preference costs: a write (committed and flushed to the disk), a read (from the
// store's memory) and opening a store that holds a whole game's progress. The database lives
// in the folder given by TELVANOR_BENCH_DIR, or the system's temporary folder, so the write
// figure can be taken on the disk the game's data would be on.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "storage/sqlite_preference_store.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark's database, removed afterwards.
class BenchFolder {
  public:
    BenchFolder() {
        const char* base = std::getenv("TELVANOR_BENCH_DIR");
        std::string pattern = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                              "telvanor-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the benchmark");
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    fs::path File() const { return path_ / "telvanor.db"; }

  private:
    fs::path path_;
};

// The keys of a player who has finished every floor.
void WholeGame(const fs::path& file) {
    Database database(file);
    database.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 316) "
        "INSERT INTO preference SELECT 'floor' || i, 1 FROM n");
    database.Execute(
        "INSERT INTO preference VALUES ('currentFloor', 317), ('currentBuilding', 32), "
        "('sound', 1), ('haptic', 1), ('initial', 0), ('inGameTime', 0), "
        "('installTime', 1718000000)");
}

void SetIntBench(benchmark::State& state) {
    BenchFolder folder;
    WholeGame(folder.File());
    SqlitePreferenceStore store(folder.File());
    std::int32_t floor = 1;
    for (auto _ : state) {
        store.SetInt("currentFloor", ++floor);
    }
}
BENCHMARK(SetIntBench)->Name("SetInt (committed, flushed)")->Unit(benchmark::kMicrosecond);

void GetIntBench(benchmark::State& state) {
    BenchFolder folder;
    WholeGame(folder.File());
    SqlitePreferenceStore store(folder.File());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt("floor200"));
    }
}
BENCHMARK(GetIntBench)->Name("GetInt")->Unit(benchmark::kNanosecond);

void OpenBench(benchmark::State& state) {
    BenchFolder folder;
    WholeGame(folder.File());
    for (auto _ : state) {
        SqlitePreferenceStore store(folder.File());
        benchmark::DoNotOptimize(store.HasKey("currentFloor"));
    }
}
BENCHMARK(OpenBench)->Name("open a finished game's store")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace telvanor
