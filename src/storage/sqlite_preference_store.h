#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/preference_store.h"
#include "storage/database.h"

namespace telvanor {

// The player's progress and switches kept on disk: the preference table of Telvanor's
// database. Every value is read into memory when the store opens, so reads never touch the
// disk; writes go through to the database and are on the disk before SetInt returns.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    // Opens (or creates) the database file; see Database for what it refuses.
    explicit SqlitePreferenceStore(const std::filesystem::path& file);
    // Uses a database that other tables of the game share.
    explicit SqlitePreferenceStore(std::shared_ptr<Database> database);

    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key) const override;
    // Returns once the value is committed and flushed to the disk, in a transaction of its
    // own (it waits while another thread's is open: see Database::LockWrites). Throws
    // StorageError when
    // it cannot be (disk full, file deleted, I/O error); the store then still holds, and
    // reads, the value it had before.
    void SetInt(std::string_view key, std::int32_t value) override;
    // All the values in one transaction, committed and flushed before it returns; then the
    // write-ahead log is moved into the file (a passive checkpoint), so that the log holds
    // little between finished floors. Throws StorageError as SetInt does, and then keeps,
    // and reads, none of the new values.
    void SetInts(std::span<const PreferenceWrite> writes) override;
    const Database& GetDatabase() const { return *database_; }
    // The database, for the other tables that share it (the outbox, the schedule).
    const std::shared_ptr<Database>& SharedDatabase() const { return database_; }
    // Every stored key with its value, as read and written so far.
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values_; }

  private:
    void Remember(std::string_view key, std::int32_t value);

    std::shared_ptr<Database> database_;
    Statement write_;
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace telvanor
