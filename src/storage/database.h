#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/storage_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace telvanor {

class Database;

// One prepared SQL statement of a Database, kept and run again with new parameters. Values
// only ever reach SQL through Bind*, never through the statement's text. A statement must
// not outlive its database.
class Statement {
  public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQL's ?1, ?2.
    void BindText(int parameter, std::string_view text);
    void BindInt(int parameter, std::int64_t value);
    void BindReal(int parameter, double value);

    // Runs to the next row: true when a row is ready to read, false when the statement has
    // finished. Throws StorageError on failure, after which the statement is ready to reset.
    bool Step();
    // Makes the statement ready to run again from the start, with its parameters cleared.
    void Reset();

    // Columns count from 0. A text view lasts until the next Step or Reset.
    std::int64_t ColumnInt(int column) const;
    std::string_view ColumnText(int column) const;
    bool ColumnIsInteger(int column) const;
    double ColumnReal(int column) const;
    bool ColumnIsNull(int column) const;

  private:
    Database* database_;
    sqlite3_stmt* statement_;
};

// Leaves a reused statement ready for its next run, however the current one ends.
class ResetOnExit {
  public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.Reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    Statement& statement_;
};

// The open connection to Telvanor's database file, the single home of everything the game
// keeps on disk: the preferences now, other tables later. Opening either creates a complete
// new file or checks that the existing one is an undamaged Telvanor database of a known
// schema version (and upgrades it); anything else is refused with a StorageError and the file
// is left byte for byte as it was. While open, the connection holds the file exclusively, so
// no other process (or second connection) writes behind its back.
//
// A write outside an explicit transaction is a transaction of its own: committed to the
// write-ahead log and flushed to the disk before the call returns.
class Database {
  public:
    // Identifies a Telvanor file in the SQLite header ("TLVN"), so another program's database
    // is recognised before anything reads or writes it as ours.
    static constexpr std::int32_t APPLICATION_ID = 0x544C564E;

    // Opens or creates the file with the game's schema.
    explicit Database(const std::filesystem::path& file);
    // The same with a schema of the caller's, for tests of upgrades: step i takes a file from
    // schema version i to i + 1, so the steps' count is the version this code writes.
    Database(const std::filesystem::path& file, std::span<const std::string_view> schemaSteps);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& File() const { return file_; }
    // What opening did that the player should hear of (a leftover log moved aside), one
    // sentence each; empty as a rule.
    const std::vector<std::string>& Notices() const { return notices_; }

    // Runs fixed SQL without parameters (schema changes, pragmas, BEGIN and COMMIT).
    void Execute(std::string_view sql);
    // Ends an open transaction without keeping its changes; does nothing when none is open.
    void RollBack() noexcept;
    // Moves what the write-ahead log holds into the file, as far as it can without waiting
    // (a passive checkpoint). A checkpoint that fails changes nothing: the log keeps it all.
    void CheckpointPassive() noexcept;

    // The connection is shared between the game's thread and its delivery threads, and a
    // statement run while another thread's transaction is open becomes part of it (and is
    // rolled back with it, or lost when the game dies before its COMMIT). So every statement's
    // step and every Execute hold this lock while they run, and whoever opens a transaction
    // holds it until the transaction ends: a write from any other thread waits for the end.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockWrites() {
        return std::unique_lock(writes_);
    }
    // Throws StorageError when the file is no longer where it was opened (deleted, renamed,
    // replaced): writes would go to a file nobody will read again.
    void CheckStillInPlace() const;

    // The schema steps of the game's own file.
    static std::span<const std::string_view> SchemaSteps();

  private:
    friend class Statement;

    struct ConnectionCloser {
        void operator()(sqlite3* connection) const noexcept;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    [[noreturn]] void FailWithSqliteError(std::string_view doing) const;
    void Lock();
    void Unlock() noexcept;
    void OpenExisting(std::span<const std::string_view> schemaSteps);
    void Validate(std::span<const std::string_view> schemaSteps);
    void Upgrade(std::int64_t fromVersion, std::span<const std::string_view> schemaSteps);

    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    int lockDescriptor_ = -1;
    std::vector<std::string> notices_;
    Connection connection_;
    std::recursive_mutex writes_;
};

}  // namespace telvanor
