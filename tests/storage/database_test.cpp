#include "storage/database.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "storage/sqlite_preference_store.h"
#include "storage/storage_error.h"
#include "storage_test_support.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TempFolder;
using testing::WriteBytes;

constexpr std::size_t PAGE = 4096;

// A database of ours with enough preferences to fill several pages, closed cleanly.
void MakeOurs(const fs::path& file) {
    Database database(file);
    database.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO preference SELECT 'floor' || i, i FROM n");
}

std::string RandomBytes(std::size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// A database made by another program with SQLite itself. With keepLog, the last change
// stays in its write-ahead log, as after a crash, so that opening it would replay the log.
void MakeForeign(const fs::path& file, std::int32_t applicationId, bool keepLog) {
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
    std::string sql = "PRAGMA application_id = " + std::to_string(applicationId) + ";" +
                      "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('first');";
    if (keepLog) {
        sql += "PRAGMA journal_mode = WAL; INSERT INTO notes VALUES ('in the log');";
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
    if (keepLog) {
        fs::path log = file;
        log += "-wal";
        ASSERT_GT(fs::file_size(log), 0u);
    }
}

// A database of ours from a newer version of the game. With keepLog, its last change
// stays in the write-ahead log, as when that version was killed.
void MakeNewer(const fs::path& file, bool keepLog) {
    // The game's schema with one more step after it.
    std::vector<std::string_view> newer(Database::SchemaSteps().begin(),
                                        Database::SchemaSteps().end());
    newer.push_back("CREATE TABLE outbox (event TEXT);");
    { Database database(file, newer); }
    if (keepLog) {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(connection,
                               "PRAGMA locking_mode = EXCLUSIVE;"
                               "INSERT INTO outbox VALUES ('in the log')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(connection);
    }
}

void CutOurs(const fs::path& file, std::size_t size) {
    MakeOurs(file);
    ASSERT_GT(fs::file_size(file), size);
    WriteBytes(file, ReadBytes(file).substr(0, size));
}

void CutOursInHalf(const fs::path& file) {
    MakeOurs(file);
    WriteBytes(file, ReadBytes(file).substr(0, fs::file_size(file) / 2 + 123));
}

void Scribble(const fs::path& file, std::size_t offset, std::size_t count) {
    std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), offset + count);
    bytes.replace(offset, count, RandomBytes(count));
    WriteBytes(file, bytes);
}

struct BadFile {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string problem;  // words the message must hold
};

void PrintTo(const BadFile& badFile, std::ostream* out) {
    *out << badFile.name;
}

class DatabaseRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(DatabaseRefuses, WithAClearMessageAndTouchesNothing) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    GetParam().make(file);
    const auto before = Snapshot(folder.Path());

    try {
        Database database(file);
        ADD_FAILURE() << "opened a bad file";
    } catch (const StorageError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
        EXPECT_NE(message.find("left the file as it is"), std::string::npos) << message;
        EXPECT_EQ(error.File(), file);
    }
    EXPECT_EQ(Snapshot(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, DatabaseRefuses,
    ::testing::Values(
        BadFile{"Empty", [](const fs::path& f) { WriteBytes(f, ""); }, "is empty"},
        BadFile{"Text", [](const fs::path& f) { WriteBytes(f, "currentFloor=12\nsound=1\n"); },
                "not an SQLite database"},
        BadFile{"Garbage", [](const fs::path& f) { WriteBytes(f, RandomBytes(3 * PAGE)); },
                "not an SQLite database"},
        BadFile{"OnlyTheMagic",
                [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16)); },
                "truncated"},
        BadFile{"CutInsideTheHeader", [](const fs::path& f) { CutOurs(f, 60); }, "truncated"},
        BadFile{"CutInsideTheFirstPage", [](const fs::path& f) { CutOurs(f, 1000); }, "truncated"},
        BadFile{"PageSizeByteDamaged",
                [](const fs::path& f) {
                    MakeOurs(f);
                    std::string bytes = ReadBytes(f);
                    bytes[16] = '\x12';  // a page size of 0x1200 bytes
                    WriteBytes(f, bytes);
                },
                "is damaged: its header gives a page size of 4608 bytes"},
        BadFile{"CutAfterTheFirstPage", [](const fs::path& f) { CutOurs(f, PAGE); }, "is damaged"},
        BadFile{"CutInHalf", CutOursInHalf, "is damaged"},
        BadFile{"SecondPageScribbled",
                [](const fs::path& f) {
                    MakeOurs(f);
                    Scribble(f, PAGE, 200);
                },
                "is damaged"},
        BadFile{"OurHeaderThenGarbage",
                [](const fs::path& f) {
                    MakeOurs(f);
                    Scribble(f, 100, fs::file_size(f) - 100);
                },
                "is damaged"},
        BadFile{"AnotherProgramsDatabase", [](const fs::path& f) { MakeForeign(f, 0, false); },
                "another program"},
        BadFile{"AnotherProgramsDatabaseWithAnUnappliedLog",
                [](const fs::path& f) { MakeForeign(f, 0x12345678, true); },
                "its application id is 0x12345678"},
        BadFile{"FromANewerVersion", [](const fs::path& f) { MakeNewer(f, false); },
                "newer version of Telvanor (data version 5; this version reads up to 4)"},
        BadFile{"FromANewerVersionWithAnUnappliedLog",
                [](const fs::path& f) { MakeNewer(f, true); }, "newer version of Telvanor"},
        BadFile{"AFolder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

// Runs an attempt to open the file as a user who cannot override file permissions: in a
// child process that gives up root first, when the tests run as root. Returns the error
// message, or "" when the file opened.
std::string OpenWithoutPrivileges(const fs::path& file) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string message = "could not give up root";
        if (::geteuid() != 0 ||
            (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            try {
                Database database(file);
                message = "";
            } catch (const StorageError& error) {
                message = error.what();
            }
        }
        [[maybe_unused]] auto written = ::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message;
    std::array<char, 256> buffer{};
    for (ssize_t got; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
        message.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}

TEST(Database, RefusesAFileItCannotWrite) {
    struct Case {
        const char* name;
        fs::perms filePermissions;
        fs::perms folderPermissions;
        const char* problem;
    };
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms readWrite =
        readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only file", readOnly, readOnly | enter | fs::perms::owner_write,
         "cannot be written (Permission denied)"},
        {"read-only folder", readWrite, readOnly | enter, "its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        fs::permissions(top.Path(), readOnly | enter);  // reachable by the unprivileged child
        const fs::path folder = top / "data";
        const fs::path file = folder / "telvanor.db";
        fs::create_directory(folder);
        MakeOurs(file);
        fs::permissions(file, c.filePermissions);
        fs::permissions(folder, c.folderPermissions);
        const auto before = Snapshot(folder);

        const std::string message = OpenWithoutPrivileges(file);
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(Database, RefusesAFileAnotherCopyHasOpen) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    auto first = std::make_unique<Database>(file);
    try {
        Database second(file);
        ADD_FAILURE() << "two connections hold the file";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find("in use by another running copy"),
                  std::string::npos)
            << error.what();
    }
    first.reset();
    EXPECT_NO_THROW(Database again(file));
}

TEST(Database, NamesAnotherProgramThatHoldsTheFilesLock) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    { Database made(file); }
    // Another program (here `sleep`, which keeps the lock its starter took) holds SQLite's
    // write lock on the file, as a tool in the middle of a write does.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;
        lock.l_len = 512;
        if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) {
            ::_exit(1);
        }
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(1);
    }
    // Until the lock is there.
    for (int tries = 0; tries < 500; ++tries) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;
        lock.l_len = 512;
        ::fcntl(fd, F_GETLK, &lock);
        ::close(fd);
        if (lock.l_type != F_UNLCK) {
            break;
        }
        ::usleep(10000);
    }
    try {
        Database second(file);
        ADD_FAILURE() << "opened a file another program holds";
    } catch (const StorageError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("in use by another program (sleep, process " +
                               std::to_string(child) + ")"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("copy of Telvanor"), std::string::npos) << message;
        EXPECT_FALSE(error.InUse());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(Database again(file));
}

TEST(Database, CreatesItsFolderAndACompleteFileInOneStep) {
    TempFolder top;
    const fs::path folder = top / "a" / "b";
    const fs::path file = folder / "telvanor.db";
    { Database database(file); }
    EXPECT_EQ(ReadBytes(file).substr(68, 4), "TLVN");  // the application id, in the main file
    EXPECT_EQ(Snapshot(folder).size(), 1u) << "nothing but the database is left beside it";

    // A draft left by a crash in the middle of a creation does not stop the next one.
    fs::remove(file);
    fs::path draft = file;
    draft += ".new";
    WriteBytes(draft, "cut short");
    { Database database(file); }
    EXPECT_EQ(Snapshot(folder).size(), 1u);
}

TEST(Database, UpgradesAnOlderFileAndKeepsItsData) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    SqlitePreferenceStore(file).SetInt("currentFloor", 42);

    // The game's schema with one more step after it.
    std::vector<std::string_view> newer(Database::SchemaSteps().begin(),
                                        Database::SchemaSteps().end());
    newer.push_back(
        "CREATE TABLE outbox (event TEXT NOT NULL); INSERT INTO outbox VALUES ('upgraded');");
    {
        auto database = std::make_shared<Database>(file, newer);
        EXPECT_EQ(SqlitePreferenceStore(database).GetInt("currentFloor"), 42);
        Statement count(*database, "SELECT count(*) FROM outbox");
        ASSERT_TRUE(count.Step());
        EXPECT_EQ(count.ColumnInt(0), 1);
    }
    {
        Database database(file, newer);  // already current: the step does not run again
        Statement count(database, "SELECT count(*) FROM outbox");
        ASSERT_TRUE(count.Step());
        EXPECT_EQ(count.ColumnInt(0), 1);
    }
}

// A file of the first release (preferences only) gets the analytics outbox's tables.
TEST(Database, AFileOfTheFirstVersionGetsTheOutbox) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    {
        auto database = std::make_shared<Database>(file, Database::SchemaSteps().first(1));
        SqlitePreferenceStore(database).SetInt("currentFloor", 42);
    }
    auto database = std::make_shared<Database>(file);
    EXPECT_EQ(SqlitePreferenceStore(database).GetInt("currentFloor"), 42);
    Statement dropped(*database, "SELECT value FROM outbox_counter WHERE name = 'dropped'");
    ASSERT_TRUE(dropped.Step());
    EXPECT_EQ(dropped.ColumnInt(0), 0);
}

}  // namespace
}  // namespace telvanor
