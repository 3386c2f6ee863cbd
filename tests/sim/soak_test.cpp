// The whole game played five times over on the durable store, with the app closed and
// launched again after every building: under AddressSanitizer and LeakSanitizer no leak, no
// growth of the live heap from one play-through to the next, and the same final store each
// time. About a quarter of an hour under the sanitizers, so it runs only when asked for
// (scripts/soak asks).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "levels/floors_file.h"
#include "rules/preference_keys.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define TELVANOR_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVANOR_SOAK_ASAN 1
#endif
#endif
#ifdef TELVANOR_SOAK_ASAN
#include <sanitizer/lsan_interface.h>
// In the sanitizer runtime of both compilers; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace telvanor {
namespace {

namespace fs = std::filesystem;

std::size_t LiveHeapBytes() {
#ifdef TELVANOR_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

bool Leaked() {
#ifdef TELVANOR_SOAK_ASAN
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

struct PlayThrough {
    std::vector<int> floorsPlayed;
    std::map<std::string, std::int32_t> store;  // as it is left
};

// One play-through from a first launch to the end of the game, with a restart after each
// building's last floor.
PlayThrough PlayTheWholeGame(const std::map<int, FloorLayout>& floors, const fs::path& dataDir) {
    PlayThrough played;
    SimOptions options;
    options.floors = floors;
    options.ways = ShippedWays();  // as the command plays
    options.now = 1709294400;
    options.dataDir = dataDir;
    {
        SimSession session(options);
        for (;;) {
            const int building = session.Store().GetInt(keys::CURRENT_BUILDING);
            AutoplayOptions one;
            one.throughFloor = session.Store().GetInt(keys::CURRENT_FLOOR);
            const AutoplayResult result = Autoplay(session, one);
            EXPECT_TRUE(result.ok) << result.message;
            if (!result.ok || result.floorsPlayed.empty()) {
                break;  // the end of the game: nothing more to play
            }
            played.floorsPlayed.insert(played.floorsPlayed.end(), result.floorsPlayed.begin(),
                                       result.floorsPlayed.end());
            if (session.Store().GetInt(keys::CURRENT_BUILDING) != building) {
                session.Restart();
            }
        }
    }
    SqlitePreferenceStore store(dataDir / DATABASE_FILE_NAME);
    played.store = {store.Values().begin(), store.Values().end()};
    return played;
}

TEST(SoakTest, TheWholeGameFiveTimesOverLeaksNothingAndEndsTheSame) {
    if (std::getenv("TELVANOR_SOAK") == nullptr) {
        GTEST_SKIP() << "set TELVANOR_SOAK=1 to play the whole game five times over";
    }
    FloorsFile file = ReadFloorsFile(fs::path(TELVANOR_SOURCE_DIR) / "data/floors.txt");
    ASSERT_TRUE(file.Ok());
    testing::TempFolder folder;

    PlayThrough first;
    std::size_t heapAfterSecond = 0;
    for (int pass = 1; pass <= 5; ++pass) {
        SCOPED_TRACE("play-through " + std::to_string(pass));
        PlayThrough played =
            PlayTheWholeGame(file.floors, folder / ("pass" + std::to_string(pass)));
        const std::size_t heap = LiveHeapBytes();
        std::cout << "play-through " << pass << ": " << played.floorsPlayed.size()
                  << " floors played, " << played.store.size() << " stored keys, " << heap
                  << " bytes live on the heap\n";
        EXPECT_FALSE(Leaked());
        if (pass == 1) {
            first = std::move(played);
            continue;
        }
        EXPECT_EQ(played.floorsPlayed, first.floorsPlayed);
        EXPECT_EQ(played.store, first.store);
        // The first two play-throughs fill what lives as long as the process (the shipped ways,
        // the kept sequence frames, SQLite's caches); after that the live heap must stay put.
        if (pass == 2) {
            heapAfterSecond = heap;
        } else {
            EXPECT_LE(heap, heapAfterSecond + 16 * 1024);
        }
    }
}

}  // namespace
}  // namespace telvanor
