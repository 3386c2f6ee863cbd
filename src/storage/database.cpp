#include "storage/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "storage/database_files.h"
#include "storage/storage_error.h"

namespace telvanor {

namespace fs = std::filesystem;
using database_files::CheckHeader;
using database_files::CheckLog;
using database_files::COMPANION_SUFFIXES;
using database_files::Exists;
using database_files::Refuse;
using database_files::WithSuffix;

namespace {

// The file's schema history, oldest first. A step that has shipped never changes: a new
// table (the analytics outbox, the notification schedule) comes as a new step at the end.
constexpr std::array<std::string_view, 4> GAME_SCHEMA = {
    // STRICT and the CHECK keep the table to what the preference store can return: a text
    // key and a 32-bit value, whatever else might write to the file.
    R"sql(CREATE TABLE preference (
              key TEXT PRIMARY KEY NOT NULL,
              value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)
          ) STRICT, WITHOUT ROWID;)sql",
    // The analytics outbox: events waiting for the collector, oldest first by seq. AUTOINCREMENT
    // so that a seq is never given again, even after the newest events were sent and deleted.
    // `time` is microseconds since 1970 UTC, `params` a JSON object of texts.
    R"sql(CREATE TABLE outbox_event (
              seq INTEGER PRIMARY KEY AUTOINCREMENT,
              id TEXT NOT NULL UNIQUE,
              session TEXT NOT NULL,
              service TEXT NOT NULL,
              kind TEXT NOT NULL,
              name TEXT NOT NULL,
              value REAL,
              params TEXT NOT NULL,
              time INTEGER NOT NULL
          ) STRICT;
          CREATE TABLE outbox_counter (
              name TEXT PRIMARY KEY NOT NULL,
              value INTEGER NOT NULL
          ) STRICT, WITHOUT ROWID;
          INSERT INTO outbox_counter (name, value) VALUES ('dropped', 0);)sql",
    // The notification schedule: the channels the game registered, the reminders waiting for
    // their time (one per id; `fire_time` is the local wall-clock reading in seconds since
    // 1970-01-01 00:00:00, `vibration_pattern` milliseconds joined by commas), and the
    // notifications shown, by the bus name of the server that showed them and its own id, so
    // that the game can close them again.
    R"sql(CREATE TABLE notification_channel (
              id TEXT PRIMARY KEY NOT NULL,
              name TEXT NOT NULL,
              description TEXT NOT NULL,
              importance INTEGER NOT NULL,
              bypasses_dnd INTEGER NOT NULL,
              shows_badge INTEGER NOT NULL,
              enables_lights INTEGER NOT NULL,
              enables_vibration INTEGER NOT NULL,
              lock_screen_visibility INTEGER NOT NULL,
              vibration_pattern TEXT NOT NULL
          ) STRICT, WITHOUT ROWID;
          CREATE TABLE notification_pending (
              id INTEGER PRIMARY KEY NOT NULL,
              channel TEXT NOT NULL,
              title TEXT NOT NULL,
              text TEXT NOT NULL,
              small_icon TEXT NOT NULL,
              large_icon TEXT NOT NULL,
              fire_time INTEGER NOT NULL
          ) STRICT;
          CREATE TABLE notification_shown (
              server TEXT NOT NULL,
              server_id INTEGER NOT NULL,
              id INTEGER NOT NULL,
              PRIMARY KEY (server, server_id)
          ) STRICT, WITHOUT ROWID;)sql",
    // Events the collector refused for good (a 4xx other than 408, 429 and 413), set aside so
    // that delivery goes on with the next: kept as they were, with the HTTP status, for
    // `telvanor analytics dump --rejected`. `seq` is the event's place in the outbox.
    R"sql(CREATE TABLE outbox_rejected (
              seq INTEGER PRIMARY KEY NOT NULL,
              id TEXT NOT NULL UNIQUE,
              session TEXT NOT NULL,
              service TEXT NOT NULL,
              kind TEXT NOT NULL,
              name TEXT NOT NULL,
              value REAL,
              params TEXT NOT NULL,
              time INTEGER NOT NULL,
              status INTEGER NOT NULL
          ) STRICT;)sql",
};

// How long a copy of the game waits for another one that holds the file to let go of it (one
// that is closing) before it says the file is in use.
constexpr std::chrono::milliseconds BUSY_WAIT{250};

// A failed SQLite call while opening, turned into a refusal by Database::Validate.
struct SqliteFailure {
    int code;
    std::string message;
};

std::string SqliteDetail(sqlite3* connection) {
    std::string detail = "SQLite: ";
    detail += sqlite3_errmsg(connection);
    if (int systemError = sqlite3_system_errno(connection); systemError != 0) {
        detail += "; ";
        detail += std::strerror(systemError);
    }
    return detail;
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

// Runs SQL without parameters and returns the first column of its first row as text, or ""
// when it gives no row.
std::string QueryFirst(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    int result =
        sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
    if (result != SQLITE_OK) {
        throw SqliteFailure{result, SqliteDetail(connection)};
    }
    result = sqlite3_step(raw);
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        return text == nullptr ? std::string() : std::string(text);
    }
    if (result != SQLITE_DONE) {
        throw SqliteFailure{result, SqliteDetail(connection)};
    }
    return {};
}

void ExecuteAll(sqlite3* connection, std::string_view sql) {
    const std::string text(sql);
    if (int result = sqlite3_exec(connection, text.c_str(), nullptr, nullptr, nullptr);
        result != SQLITE_OK) {
        throw SqliteFailure{result, SqliteDetail(connection)};
    }
}

bool IsInUse(const SqliteFailure& failure) {
    return (failure.code & 0xFF) == SQLITE_BUSY || (failure.code & 0xFF) == SQLITE_LOCKED;
}

// The process holding SQLite's lock on the file (its locks sit in the bytes from 1 GiB on), or 0
// when none is found: the lock is this process's own or not a record lock.
pid_t LockHolder(const fs::path& file) {
    constexpr off_t LOCK_BYTES = 0x40000000;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return 0;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = LOCK_BYTES;
    lock.l_len = 512;
    const bool asked = ::fcntl(descriptor, F_GETLK, &lock) == 0;
    ::close(descriptor);
    return asked && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

// Who holds the file: another copy of this game (any build of it), or another program.
std::string InUseBy(const fs::path& file, bool& byTelvanor) {
    byTelvanor = true;
    const pid_t holder = LockHolder(file);
    if (holder == 0) {
        return "is in use by another running copy of Telvanor";
    }
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(holder) + "/exe", error);
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!program.empty() &&
        (program == self || program.filename().string().starts_with("telvanor"))) {
        return "is in use by another running copy of Telvanor (process " + std::to_string(holder) +
               ")";
    }
    byTelvanor = false;
    return "is in use by another program (" +
           (program.empty() ? std::string("process ")
                            : program.filename().string() + ", process ") +
           std::to_string(holder) + "), which holds a lock on it; close that program first";
}

std::string RefusalFor(const SqliteFailure& failure) {
    switch (failure.code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "is in use by another running copy of Telvanor";
        case SQLITE_NOTADB:
            return "is damaged: SQLite does not recognise it as a database";
        case SQLITE_CORRUPT:
            return "is damaged (" + failure.message + ")";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return "cannot be opened for writing (" + failure.message + ")";
        default:
            return "cannot be opened (" + failure.message + ")";
    }
}

// The refusal of a failed opening, naming who holds a file in use.
[[noreturn]] void RefuseOpening(const fs::path& file, const SqliteFailure& failure) {
    if (IsInUse(failure)) {
        bool byTelvanor = true;
        const std::string problem = InUseBy(file, byTelvanor);
        Refuse(file, problem, byTelvanor);
    }
    Refuse(file, RefusalFor(failure));
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// SQLite would quietly open an unwritable file read-only; we want to know now, not at the
// first finished floor. The folder must be writable too, for the write-ahead log.
void CheckWritable(const fs::path& file) {
    if (::access(file.c_str(), W_OK) != 0) {
        Refuse(file, std::string("cannot be written (") + std::strerror(errno) + ")");
    }
    const fs::path folder = FolderOf(file);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        Refuse(file, "cannot be written: its folder " + folder.string() +
                         " does not allow new files (" + std::strerror(errno) +
                         "), which the write-ahead log needs");
    }
}

void RemoveIfPresent(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

void SyncFolder(const fs::path& file, const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const int error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        throw StorageError(file, "was created but its folder " + folder.string() +
                                     " could not be flushed to the disk (" + std::strerror(error) +
                                     ")");
    }
    ::close(descriptor);
}

// A draft's name: the file's with ".new-" and the process's id, so that no two copies of the
// game ever build the same draft.
fs::path DraftOf(const fs::path& file) {
    return WithSuffix(file, ".new-" + std::to_string(::getpid()));
}

// Drafts left by a creation that was cut short (the old single name included), with what
// SQLite kept beside them. Only run under the file's lock, so no draft is one being built.
void RemoveOldDrafts(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".new";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FolderOf(file), error)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            RemoveIfPresent(entry.path());
        }
    }
}

// Puts the file in place in one step: the whole schema is written and flushed to a draft,
// which is then renamed to the real name. So a file under the real name is always complete,
// and one that is empty or lacks our header was never ours, even after a crash mid-creation.
// Runs under the file's lock (see Database::Lock).
void CreateFile(const fs::path& file, std::span<const std::string_view> schemaSteps) {
    const fs::path folder = FolderOf(file);
    std::error_code error;
    RemoveOldDrafts(file);
    const fs::path draft = DraftOf(file);

    {
        sqlite3* raw = nullptr;
        const int result = sqlite3_open_v2(
            draft.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
            nullptr);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> connection(raw, &sqlite3_close_v2);
        try {
            if (result != SQLITE_OK) {
                throw SqliteFailure{result, SqliteDetail(raw)};
            }
            // The header fields and tables go in with the rollback journal, straight into the
            // main file; only then does the file switch to the write-ahead log.
            std::string sql = "PRAGMA synchronous = FULL; BEGIN;";
            sql += "PRAGMA application_id = " + std::to_string(Database::APPLICATION_ID) + ";";
            for (std::string_view step : schemaSteps) {
                sql += step;
            }
            sql += "PRAGMA user_version = " + std::to_string(schemaSteps.size()) + "; COMMIT;";
            ExecuteAll(raw, sql);
            ExecuteAll(raw, "PRAGMA locking_mode = EXCLUSIVE");
            if (QueryFirst(raw, "PRAGMA journal_mode = WAL") != "wal") {
                throw SqliteFailure{SQLITE_CANTOPEN, "SQLite: no write-ahead log on this disk"};
            }
        } catch (const SqliteFailure& failure) {
            connection.reset();
            RemoveIfPresent(draft);
            throw StorageError(file, "cannot be created (" + failure.message + ")");
        }
    }

    // No-replace, so a file another copy of the game created meanwhile is never overwritten.
    if (::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        const int renameError = errno;
        if (renameError == EEXIST) {
            RemoveIfPresent(draft);
            return;
        }
        if (renameError != EINVAL && renameError != ENOSYS) {
            RemoveIfPresent(draft);
            throw StorageError(
                file, std::string("cannot be created (") + std::strerror(renameError) + ")");
        }
        fs::rename(draft, file, error);  // a file system without no-replace renames
        if (error) {
            RemoveIfPresent(draft);
            throw StorageError(file, "cannot be created (" + error.message() + ")");
        }
    }
    SyncFolder(file, folder);
}

// Before a new file is made where none is: a log, its index or a journal still there belongs
// to progress that was moved or deleted, and SQLite would replay it into the new file. Each is
// renamed with the time in its name (never over another file) and kept; returns what was done,
// for the player.
std::vector<std::string> MoveAsideLeftovers(const fs::path& file) {
    std::vector<std::string> notices;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
    for (std::string_view suffix : COMPANION_SUFFIXES) {
        const fs::path leftover = WithSuffix(file, suffix);
        if (!Exists(leftover)) {
            continue;
        }
        fs::path aside;
        for (int attempt = 1;; ++attempt) {
            aside = WithSuffix(leftover, ".moved-" + std::string(stamp.data()) +
                                             (attempt > 1 ? "-" + std::to_string(attempt) : ""));
            if (::renameat2(AT_FDCWD, leftover.c_str(), AT_FDCWD, aside.c_str(),
                            RENAME_NOREPLACE) == 0) {
                break;
            }
            if (errno == EEXIST) {
                continue;
            }
            if ((errno == EINVAL || errno == ENOSYS) && !Exists(aside) &&
                ::rename(leftover.c_str(), aside.c_str()) == 0) {
                break;  // a file system without no-replace renames
            }
            throw StorageError(file, "is missing but " + leftover.string() +
                                         " is still there and cannot be moved away (" +
                                         std::strerror(errno) +
                                         "); Telvanor would replay it into new progress. "
                                         "Move it away to start new progress.");
        }
        notices.push_back(leftover.string() + " was left from progress that is no longer at " +
                          file.string() + "; Telvanor moved it to " + aside.string() +
                          " and starts new progress");
    }
    return notices;
}

}  // namespace

void Database::ConnectionCloser::operator()(sqlite3* connection) const noexcept {
    sqlite3_close_v2(connection);
}

Database::Database(const fs::path& file) : Database(file, SchemaSteps()) {}

Database::Database(const fs::path& file, std::span<const std::string_view> schemaSteps)
    : file_(file) {
    if (schemaSteps.empty()) {
        throw std::invalid_argument("Database: a schema has at least one step");
    }
    std::error_code error;
    const fs::file_status status = fs::status(file_, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw StorageError(file_, "cannot be reached (" + error.message() + ")");
    }
    if (!fs::exists(status)) {
        if (fs::is_symlink(fs::symlink_status(file_, error))) {
            throw StorageError(file_, "is a link to a file that does not exist");
        }
        const fs::path folder = FolderOf(file_);
        fs::create_directories(folder, error);
        if (error) {
            throw StorageError(file_, "cannot be created: its folder " + folder.string() +
                                          " cannot be made (" + error.message() + ")");
        }
    }
    Lock();
    try {
        // Looked at again under the lock: another copy may have made the file meanwhile.
        if (!Exists(file_)) {
            notices_ = MoveAsideLeftovers(file_);
            CreateFile(file_, schemaSteps);
        }
        OpenExisting(schemaSteps);
    } catch (...) {
        Unlock();
        throw;
    }
}

Database::~Database() {
    connection_.reset();  // the last write of the log into the file, under the lock
    Unlock();
}

// The lock file beside the database, held from before the file is created or opened until the
// connection is closed. So of two copies of the game started at once exactly one makes and
// opens the file, and the other is told it is in use, before it reads a byte of the file or
// its log. The lock file is removed when it is let go; a copy that opened one being removed
// sees that it is no longer the file at the name, and starts again with the new one.
void Database::Lock() {
    lockFile_ = WithSuffix(file_, ".lock");
    const auto deadline = std::chrono::steady_clock::now() + BUSY_WAIT;
    for (;;) {
        const int descriptor = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            return;  // no lock where no file can be made: the checks that follow say why
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(descriptor);
            if (lockError != EWOULDBLOCK) {
                return;  // a file system without locks: SQLite's own lock still holds the file
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                Refuse(file_, "is in use by another running copy of Telvanor", true);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(descriptor, &held) == 0 && ::stat(lockFile_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lockDescriptor_ = descriptor;
            return;
        }
        ::close(descriptor);  // let go of by a copy that removed it: take the new one
    }
}

void Database::Unlock() noexcept {
    if (lockDescriptor_ >= 0) {
        ::unlink(lockFile_.c_str());  // still held, so no other copy holds this one
        ::close(lockDescriptor_);
        lockDescriptor_ = -1;
    }
}

std::span<const std::string_view> Database::SchemaSteps() {
    return GAME_SCHEMA;
}

void Database::OpenExisting(std::span<const std::string_view> schemaSteps) {
    if (fs::is_directory(file_)) {
        Refuse(file_, "is a folder, not a database file");
    }
    if (!fs::is_regular_file(file_)) {
        Refuse(file_, "is not a regular file");
    }
    CheckHeader(file_);
    CheckLog(file_);
    CheckWritable(file_);

    fs::path log = file_;
    log += "-wal";
    std::error_code error;
    const bool logExisted = fs::exists(log, error);
    try {
        sqlite3* raw = nullptr;
        // Serialized: the analytics sender's thread shares this connection with the game's.
        const int result = sqlite3_open_v2(
            file_.c_str(), &raw,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_FULLMUTEX, nullptr);
        connection_.reset(raw);
        if (result != SQLITE_OK) {
            const SqliteFailure failure{result, SqliteDetail(raw)};
            RefuseOpening(file_, failure);
        }
        sqlite3_busy_timeout(raw, static_cast<int>(BUSY_WAIT.count()));
        Validate(schemaSteps);
    } catch (...) {
        connection_.reset();
        // SQLite's first read of a file in WAL mode creates an empty log beside it; a refused
        // file keeps no trace of the attempt.
        if (!logExisted && fs::exists(log, error) && fs::file_size(log, error) == 0) {
            RemoveIfPresent(log);
        }
        throw;
    }
}

void Database::Validate(std::span<const std::string_view> schemaSteps) {
    sqlite3* connection = connection_.get();
    // Until the file is known to be ours and current, closing must not write the log's
    // contents into it.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(connection, "main") != 0) {
        Refuse(file_, "cannot be written (it is read-only)");
    }
    try {
        // Exclusive before the first read: the game is the file's only user, which is what
        // lets SetInt keep a cache, and the log's index lives in memory, not in a -shm file.
        ExecuteAll(connection, "PRAGMA locking_mode = EXCLUSIVE");
        const std::string check = QueryFirst(connection, "PRAGMA quick_check");
        if (check != "ok") {
            Refuse(file_, "is damaged (SQLite's check says: " + check + ")");
        }
        if (std::stoll(QueryFirst(connection, "PRAGMA application_id")) != APPLICATION_ID) {
            Refuse(file_, "is an SQLite database of another program, not a Telvanor database");
        }
        const std::int64_t version = std::stoll(QueryFirst(connection, "PRAGMA user_version"));
        const auto known = static_cast<std::int64_t>(schemaSteps.size());
        if (version > known) {
            Refuse(file_, "was written by a newer version of Telvanor (data version " +
                              std::to_string(version) + "; this version reads up to " +
                              std::to_string(known) + ")");
        }
        if (version < 1) {
            Refuse(file_, "is damaged: it has no data version");
        }
        // FULL: each commit flushes the log to the disk before returning, so a finished floor
        // survives a power cut or an OS crash, not only the game being killed. It costs one
        // fsync per write, and the game writes a handful of values per finished floor.
        ExecuteAll(connection, "PRAGMA synchronous = FULL");
        // The write-ahead log: a commit is one append and one fsync, and a crash at any
        // moment leaves either the old or the new value, never a file that will not open.
        if (QueryFirst(connection, "PRAGMA journal_mode") != "wal" &&
            QueryFirst(connection, "PRAGMA journal_mode = WAL") != "wal") {
            Refuse(file_, "cannot keep a write-ahead log on this disk");
        }
        if (version < known) {
            Upgrade(version, schemaSteps);
        }
    } catch (const SqliteFailure& failure) {
        RefuseOpening(file_, failure);
    } catch (const std::logic_error&) {  // std::stoll on a pragma's answer
        Refuse(file_, "is damaged: its header cannot be read");
    }
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void Database::Upgrade(std::int64_t fromVersion, std::span<const std::string_view> schemaSteps) {
    std::string sql = "BEGIN IMMEDIATE;";
    for (std::size_t step = static_cast<std::size_t>(fromVersion); step < schemaSteps.size();
         ++step) {
        sql += schemaSteps[step];
    }
    sql += "PRAGMA user_version = " + std::to_string(schemaSteps.size()) + "; COMMIT;";
    try {
        ExecuteAll(connection_.get(), sql);
    } catch (const SqliteFailure& failure) {
        // Closing the connection rolls the unfinished upgrade back.
        Refuse(file_, "cannot be upgraded to data version " + std::to_string(schemaSteps.size()) +
                          " (" + failure.message + ")");
    }
}

void Database::Execute(std::string_view sql) {
    const auto lock = LockWrites();
    try {
        ExecuteAll(connection_.get(), sql);
    } catch (const SqliteFailure& failure) {
        throw StorageError(
            file_, "could not be changed, so the change was not saved (" + failure.message + ")");
    }
}

void Database::RollBack() noexcept {
    const auto lock = LockWrites();
    if (sqlite3_get_autocommit(connection_.get()) == 0) {
        sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Database::CheckpointPassive() noexcept {
    const auto lock = LockWrites();
    sqlite3_wal_checkpoint_v2(connection_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
}

void Database::CheckStillInPlace() const {
    int moved = 0;
    if (sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) ==
            SQLITE_OK &&
        moved != 0) {
        throw StorageError(file_,
                           "was deleted, moved or replaced while Telvanor was running, so "
                           "nothing more can be saved to it");
    }
}

void Database::FailWithSqliteError(std::string_view doing) const {
    throw StorageError(file_, std::string(doing) + " (" + SqliteDetail(connection_.get()) + ")");
}

Statement::Statement(Database& database, std::string_view sql)
    : database_(&database), statement_(nullptr) {
    if (sqlite3_prepare_v3(database.connection_.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
        database.FailWithSqliteError("cannot prepare a query");
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        database_ = other.database_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

void Statement::BindText(int parameter, std::string_view text) {
    // A null pointer would bind SQL NULL, not the empty text.
    const char* bytes = text.empty() ? "" : text.data();
    if (sqlite3_bind_text64(statement_, parameter, bytes, text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        database_->FailWithSqliteError("cannot take a value");
    }
}

void Statement::BindInt(int parameter, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, parameter, value) != SQLITE_OK) {
        database_->FailWithSqliteError("cannot take a value");
    }
}

void Statement::BindReal(int parameter, double value) {
    if (sqlite3_bind_double(statement_, parameter, value) != SQLITE_OK) {
        database_->FailWithSqliteError("cannot take a value");
    }
}

bool Statement::Step() {
    // The one way any statement runs, so no thread's statement lands in another's transaction.
    const auto lock = database_->LockWrites();
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    database_->FailWithSqliteError(sqlite3_stmt_readonly(statement_) != 0
                                       ? "could not be read"
                                       : "could not be written, so the change was not saved");
}

void Statement::Reset() {
    // The error of a failed step comes back from reset too; Step has already reported it.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string_view Statement::ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return text == nullptr ? std::string_view() : std::string_view(text, size);
}

bool Statement::ColumnIsInteger(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_INTEGER;
}

}  // namespace telvanor

namespace telvanor {

double Statement::ColumnReal(int column) const {
    return sqlite3_column_double(statement_, column);
}

bool Statement::ColumnIsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace telvanor
