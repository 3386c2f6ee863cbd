// The game's thread and the delivery threads share one connection to the database. A write of
// the game's thread must never become part of a transaction the delivery thread has open (the
// outbox's Reject), to be rolled back with it or lost when the game dies before its COMMIT.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analytics/service_clients.h"
#include "storage/analytics_outbox.h"
#include "storage/database.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

struct GameThreadWrite {
    std::string name;
    // Writes on the game's thread, with the store and outbox open on `database`.
    std::function<void(SqlitePreferenceStore& store, AnalyticsOutbox& outbox)> write;
    // Whether a fresh opening of the file holds what was written.
    std::function<bool(const std::shared_ptr<Database>& reopened)> kept;
};

TEST(SharedConnection, AGameThreadWriteOutlivesTheDeliveryThreadsRolledBackTransaction) {
    const FixedWallClock clock{UtcTime{std::chrono::seconds(1700000000)}, {}};
    const std::vector<GameThreadWrite> writes = {
        {"SetInt",
         [](SqlitePreferenceStore& store, AnalyticsOutbox&) { store.SetInt("currentFloor", 7); },
         [](const std::shared_ptr<Database>& reopened) {
             return SqlitePreferenceStore(reopened).GetInt("currentFloor") == 7;
         }},
        {"SetInts",
         [](SqlitePreferenceStore& store, AnalyticsOutbox&) {
             const std::vector<PreferenceWrite> finish = {{"floor6", 1}, {"currentFloor", 7}};
             store.SetInts(finish);
         },
         [](const std::shared_ptr<Database>& reopened) {
             return SqlitePreferenceStore(reopened).GetInt("currentFloor") == 7;
         }},
        {"the outbox's append",
         [](SqlitePreferenceStore&, AnalyticsOutbox& outbox) {
             OutboxAnalyticsClient(outbox).SendDesignEvent("app:appStart", 1.0);
         },
         [&clock](const std::shared_ptr<Database>& reopened) {
             return AnalyticsOutbox(reopened, clock).Count() == 1;
         }},
    };
    for (const GameThreadWrite& write : writes) {
        SCOPED_TRACE(write.name);
        testing::TempFolder folder;
        const auto file = folder / "telvanor.db";
        {
            auto database = std::make_shared<Database>(file);
            SqlitePreferenceStore store(database);
            AnalyticsOutbox outbox(database, clock);
            {
                // What the delivery thread does while it sets a refused batch aside.
                auto delivery = database->LockWrites();
                database->Execute("BEGIN");
                std::thread game([&] { write.write(store, outbox); });
                // Time for an unguarded write to run inside the transaction; the outcome is
                // checked below, not the time.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                database->Execute("ROLLBACK");
                delivery.unlock();
                game.join();
            }
        }
        EXPECT_TRUE(write.kept(std::make_shared<Database>(file)));
    }
}

}  // namespace
}  // namespace telvanor
