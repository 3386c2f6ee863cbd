#include "storage/sqlite_preference_store.h"

#include <limits>
#include <utility>

#include "storage/storage_error.h"

namespace telvanor {

namespace {

constexpr std::string_view WRITE_SQL =
    "INSERT INTO preference (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr std::string_view READ_ALL_SQL = "SELECT key, value FROM preference";

// SQLite integers can be 64 bits wide. 2147483647 passes and 2147483648 does not, so the narrowing
// cast in the constructor loses nothing.
bool FitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file)
    : SqlitePreferenceStore(std::make_shared<Database>(file)) {}

// The class declares database_ before write_, so the pointer is already set when the statement is
// prepared from it. Swapping those members would dereference an empty pointer.
SqlitePreferenceStore::SqlitePreferenceStore(std::shared_ptr<Database> database)
    : database_(std::move(database)), write_(*database_, WRITE_SQL) {
    Statement readAll(*database_, READ_ALL_SQL);
    while (readAll.Step()) {
        std::string key(readAll.ColumnText(0));
        // The table's constraints promise this; a file edited by hand may still break it.
        if (!readAll.ColumnIsInteger(1) || !FitsInt32(readAll.ColumnInt(1))) {
            throw StorageError(database_->File(),
                               "is damaged: the preference \"" + key +
                                   "\" is not a 32-bit integer. Telvanor left the file as it is.");
        }
        values_.emplace(std::move(key), static_cast<std::int32_t>(readAll.ColumnInt(1)));
    }
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    // A missing key reads as 0, just like a stored 0; HasKey tells the two apart.
    return it == values_.end() ? 0 : it->second;
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    database_->CheckStillInPlace();
    {
        // Never part of a transaction the delivery thread has open.
        const auto lock = database_->LockWrites();
        ResetOnExit reset(write_);
        write_.BindText(1, key);
        write_.BindInt(2, value);
        write_.Step();  // one autocommit transaction: committed and flushed, or it throws
    }
    Remember(key, value);
}

void SqlitePreferenceStore::SetInts(std::span<const PreferenceWrite> writes) {
    database_->CheckStillInPlace();
    {
        // The delivery threads' statements must not become part of this transaction.
        const auto lock = database_->LockWrites();
        // IMMEDIATE takes SQLite's write lock now instead of at the first insert. It stands
        // outside the try because a failed BEGIN leaves no transaction to roll back.
        database_->Execute("BEGIN IMMEDIATE");
        try {
            for (const PreferenceWrite& write : writes) {
                // The guard lives for one pass, because the same prepared statement is bound anew
                // for the next write.
                ResetOnExit reset(write_);
                write_.BindText(1, write.key);
                write_.BindInt(2, write.value);
                write_.Step();
            }
            database_->Execute("COMMIT");  // committed and flushed, or it throws
        } catch (const StorageError&) {
            database_->RollBack();
            throw;
        }
    }
    // If a key occurs twice in the batch, the later value wins here, as it did in the upsert.
    for (const PreferenceWrite& write : writes) {
        Remember(write.key, write.value);
    }
    database_->CheckpointPassive();
}

// Only a committed value reaches the cache, so reads never show what the disk lacks.
void SqlitePreferenceStore::Remember(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // The map's transparent comparison lets find take the view directly, so a string is built
        // just for a new key.
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

}  // namespace telvanor
