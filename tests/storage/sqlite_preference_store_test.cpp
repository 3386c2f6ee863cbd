#include "storage/sqlite_preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "delivery/busy_delivery.h"
#include "delivery/loopback_collector.h"
#include "storage/storage_error.h"
#include "storage_test_support.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

class SqlitePreferenceStoreTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    // Built from folder_, which must stay declared above it because members are initialised in
    // declaration order.
    fs::path file_ = folder_ / "telvanor.db";
};

TEST_F(SqlitePreferenceStoreTest, KeepsEveryKeyAndValueAcrossReopening) {
    // These keys catch a store that trims, folds case, pastes keys into SQL or stops at a zero
    // byte. The key with a zero byte inside needs its explicit length of 10; built from the
    // literal alone it would end after "nul" and collide with the next key.
    const std::vector<std::pair<std::string, std::int32_t>> values = {
        {"currentFloor", 317},
        {"floor12", 1},
        {"sound", 0},
        {"inGameTime", MAX},
        {"installTime", MIN},
        {"minusOne", -1},
        {"", 5},
        {"it's", 6},
        {"\"quoted\"", 7},
        {"'); DROP TABLE preference; --", 8},
        {"étage 12 — 楼层 🪟", 9},
        {std::string("nul\0inside", 10), 10},
        {"nul", 11},  // must not meet the key above
        {"Sound", 12},
        {"sound ", 13},
        {std::string(2000, 'k'), 14},
    };
    {
        SqlitePreferenceStore store(file_);
        for (const auto& [key, value] : values) {
            store.SetInt(key, -99);  // then overwritten: the last write wins
            store.SetInt(key, value);
        }
        // A default string_view has a null data pointer, which SQLite would bind as NULL if it
        // were passed on as it is. It must count as the key "", and it writes the same 5 so that
        // the loop below still holds.
        store.SetInt(std::string_view(), 5);  // the empty key, as a view of nothing at all
    }
    SqlitePreferenceStore store(file_);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key), value);
    }
    EXPECT_FALSE(store.HasKey(std::string_view("nul\0", 4)))
        << "a key is its bytes, not a C string";
}

TEST_F(SqlitePreferenceStoreTest, AMissingKeyReadsZeroUntilWritten) {
    {
        SqlitePreferenceStore store(file_);
        EXPECT_FALSE(store.HasKey("haptic"));
        // GetInt gives 0 for a missing key and for a stored 0 alike; HasKey is what tells them
        // apart.
        EXPECT_EQ(store.GetInt("haptic"), 0);
        store.SetInt("haptic", 0);
        EXPECT_TRUE(store.HasKey("haptic"));
    }
    SqlitePreferenceStore store(file_);
    EXPECT_TRUE(store.HasKey("haptic")) << "a stored 0 is a value, not a missing key";
    EXPECT_FALSE(store.HasKey("sound"));
    EXPECT_EQ(store.GetInt("sound"), 0);
}

TEST_F(SqlitePreferenceStoreTest, SharesItsDatabaseWithOtherTables) {
    auto database = std::make_shared<Database>(file_);
    database->Execute("CREATE TABLE IF NOT EXISTS scratch (n INTEGER)");
    SqlitePreferenceStore store(database);
    store.SetInt("currentBuilding", 3);
    // Reads the table directly on the shared connection, which shows that the store wrote there
    // and not to a database of its own.
    Statement count(*database, "SELECT count(*) FROM preference WHERE key = ?1");
    count.BindText(1, "currentBuilding");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt(0), 1);
}

// Lowers the process's file size limit for one scope, so that the next write to a file fails
// as on a full disk (EFBIG rather than a signal).
class FileSizeLimit {
  public:
    // The limit applies to every file the process writes, a redirected test log included, so keep
    // the scope short.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Ignored before the limit drops, because the default action of SIGXFSZ ends the process;
        // once ignored, the write returns an error instead.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, which the destructor depends on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit rises first, so the old handler is never in
    // place while writes can still exceed it.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST_F(SqlitePreferenceStoreTest, AWriteThatFailsIsReportedAndNotKept) {
    {
        SqlitePreferenceStore store(file_);
        store.SetInt("currentFloor", 7);
        try {
            // Lives inside the try block, so unwinding restores the limit before the catch body
            // runs and the later writes have room again.
            FileSizeLimit full(0);
            store.SetInt("currentFloor", 8);
            ADD_FAILURE() << "a write that could not reach the disk was reported as saved";
        } catch (const StorageError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(file_.string()), std::string::npos) << message;
            EXPECT_NE(message.find("not saved"), std::string::npos) << message;
        }
        // Asked of the same store, so a refused 8 left in a cache or an unfinished transaction
        // would show here.
        EXPECT_EQ(store.GetInt("currentFloor"), 7);
        store.SetInt("sound", 1);  // the store works again once there is room
    }
    SqlitePreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("currentFloor"), 7);
    EXPECT_EQ(store.GetInt("sound"), 1);
}

TEST_F(SqlitePreferenceStoreTest, AWriteAfterTheFileIsDeletedIsReported) {
    SqlitePreferenceStore store(file_);
    store.SetInt("currentFloor", 7);
    // TempFolder's destructor ignores errors, so it copes with the folder being gone already.
    fs::remove_all(folder_.Path());
    try {
        store.SetInt("currentFloor", 8);
        ADD_FAILURE() << "a write to a deleted file was reported as saved";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find("was deleted"), std::string::npos) << error.what();
    }
    EXPECT_EQ(store.GetInt("currentFloor"), 7);
}

TEST_F(SqlitePreferenceStoreTest, ABatchIsKeptWholeOrNotAtAll) {
    // One new key and two overwrites, so a batch applied in part would show either as a key that
    // appeared or as a changed value.
    const std::vector<PreferenceWrite> finish = {
        {"floor3", 1}, {"currentFloor", 4}, {"currentBuilding", 2}};
    {
        SqlitePreferenceStore store(file_);
        store.SetInt("currentFloor", 3);
        store.SetInt("currentBuilding", 1);
        try {
            FileSizeLimit full(0);
            store.SetInts(finish);
            ADD_FAILURE() << "a batch that could not reach the disk was reported as saved";
        } catch (const StorageError& error) {
            EXPECT_NE(std::string(error.what()).find("not saved"), std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(store.HasKey("floor3"));
        EXPECT_EQ(store.GetInt("currentFloor"), 3);
        EXPECT_EQ(store.GetInt("currentBuilding"), 1);
        store.SetInts(finish);  // and it goes through once there is room
        EXPECT_EQ(store.GetInt("currentBuilding"), 2);
    }
    SqlitePreferenceStore store(file_);
    for (const PreferenceWrite& write : finish) {
        EXPECT_EQ(store.GetInt(write.key), write.value) << write.key;
    }
}

TEST_F(SqlitePreferenceStoreTest, ABatchIsInTheFileItselfWhenItReturns) {
    // This store stays open during the copy: closing the last connection makes SQLite move the log
    // into the main file by itself, which would hide a batch still waiting in the log.
    SqlitePreferenceStore store(file_);
    store.SetInts(std::vector<PreferenceWrite>{{"floor7", 1}, {"currentFloor", 8}});
    // The main file alone, without its log, already holds the batch: the log was moved into it.
    const fs::path copy = folder_ / "copy.db";
    testing::WriteBytes(copy, testing::ReadBytes(file_));
    SqlitePreferenceStore alone(copy);
    EXPECT_EQ(alone.GetInt("floor7"), 1);
    EXPECT_EQ(alone.GetInt("currentFloor"), 8);
}

// The child of the crash test writes these, round after round, over a few keys again and
// again, each round's values different from every other's.
std::string CrashKey(int write) {
    return "floor" + std::to_string(write % 23);
}
std::int32_t CrashValue(int round, int write) {
    // Round 2, write 5 gives 200006, stored as -200006 because 5 is odd. The + 1 keeps 0 out,
    // which would look like a missing key, and values stay distinct while a round makes fewer than
    // 100000 writes.
    const std::int32_t value = round * 100000 + write + 1;
    return write % 2 == 0 ? value : -value;
}

// Opens the store in a child and writes until killed, sending the number of each write on
// the pipe after SetInt returned. Before each write the game's thread appends an event to the
// outbox on the same database, and the sender's thread delivers them to `collector`, which
// sets every other batch aside: the delivery thread is live and busy beside the writes.
// The kill comes `killAfter` after `ready` says so (at most 10 s after the start). Returns how
// many writes (and events before them) were acknowledged.
int WriteUntilKilled(const fs::path& file, const std::string& collector, int round,
                     const std::function<bool()>& ready, std::chrono::microseconds killAfter) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        ADD_FAILURE() << "no pipe";
        return 0;
    }
    const pid_t child = test::ForkTiedToTest();
    if (child == 0) {
        ::close(pipe[0]);
        try {
            auto database = std::make_shared<Database>(file);
            SqlitePreferenceStore store(database);
            testing::BusyDelivery delivery(database, collector);
            for (int write = 0;; ++write) {
                if (!delivery.Event()) {
                    ::_exit(4);
                }
                store.SetInt(CrashKey(write), CrashValue(round, write));
                if (::write(pipe[1], &write, sizeof write) != sizeof write) {
                    ::_exit(3);
                }
            }
        } catch (...) {
        }
        ::_exit(2);
    }
    ::close(pipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the writer's sender posted no batch within 10 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(killAfter);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    int acknowledged = 0;
    for (int write = 0; ::read(pipe[0], &write, sizeof write) == sizeof write; ++acknowledged) {
        EXPECT_EQ(write, acknowledged);
    }
    ::close(pipe[0]);
    return acknowledged;
}

TEST_F(SqlitePreferenceStoreTest, AKilledGameLosesNoAcknowledgedWrite) {
    std::mt19937 random(20240611);
    // Early kills land in the creation of the file and in its opening, later ones between
    // and inside writes.
    std::uniform_int_distribution<int> earlyMicroseconds(0, 8000);
    std::uniform_int_distribution<int> lateMicroseconds(3000, 30000);
    std::map<std::string, std::int32_t> expected;
    int acknowledgedInAll = 0;
    testing::LoopbackCollector collector;
    collector.SetAnswer(testing::LoopbackCollector::Answer::RefuseEveryOther);
    std::set<std::string> eventIds;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Late kills wait until the sender has posted in this round, so that they land while
        // it is busy however slow the machine is.
        const bool early = round % 2 == 0;
        const std::size_t postedBefore = collector.Bodies().size();
        const auto ready = [&] { return early || collector.Bodies().size() > postedBefore; };
        const int acknowledged =
            WriteUntilKilled(file_, collector.Address(), round, ready,
                             std::chrono::microseconds(early ? earlyMicroseconds(random)
                                                             : lateMicroseconds(random)));
        acknowledgedInAll += acknowledged;
        testing::GatherEventIds(std::make_shared<Database>(file_), collector.Bodies(), eventIds);
        EXPECT_GE(eventIds.size(), static_cast<std::size_t>(acknowledgedInAll))
            << "an event acknowledged as stored is neither in the file nor at the collector";

        for (int write = 0; write < acknowledged; ++write) {
            expected[CrashKey(write)] = CrashValue(round, write);
        }
        // The write under way when the kill came may have been committed, or not.
        const std::string pendingKey = CrashKey(acknowledged);
        const std::int32_t pendingValue = CrashValue(round, acknowledged);

        SqlitePreferenceStore store(file_);  // must open whenever the kill came
        if (store.HasKey(pendingKey) && store.GetInt(pendingKey) == pendingValue) {
            expected[pendingKey] = pendingValue;
        }
        for (int write = 0; write < 23; ++write) {
            const std::string key = CrashKey(write);
            SCOPED_TRACE(key);
            auto it = expected.find(key);
            EXPECT_EQ(store.HasKey(key), it != expected.end());
            EXPECT_EQ(store.GetInt(key), it == expected.end() ? 0 : it->second);
        }
    }
    const std::size_t batches = collector.Bodies().size();
    std::cout << "killed writer: " << acknowledgedInAll << " acknowledged writes and events, "
              << batches << " batches posted meanwhile (every other one set aside)\n";
    EXPECT_GT(acknowledgedInAll, 0) << "no kill came late enough to test a write";
    EXPECT_GE(batches, 8U) << "the delivery thread was not busy beside the writes";
}

}  // namespace
}  // namespace telvanor
