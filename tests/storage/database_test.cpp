/*
 * Opens Database on files prepared on disk: cut, scribbled on, foreign, newer, locked, or with a
 * write-ahead log left beside them. For a refusal, a helper builds the file, the open must throw a
 * StorageError whose message names the problem, and a Snapshot of the folder before and after must
 * match byte for byte. The other tests check what an open may do: create the file, move leftovers
 * aside, take a log cut short, and upgrade the schema. Where a second process is needed the tests
 * fork, and the child reports through a pipe or its exit status and leaves by _exit, so it never
 * runs on into the rest of the test program.
 */
#include "storage/database.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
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

// The damage offsets and the log frame positions are worked out from this, so it must equal the
// page size of the files Database makes.
constexpr std::size_t PAGE = 4096;

// A database of ours with enough preferences to fill several pages, closed cleanly.
void MakeOurs(const fs::path& file) {
    Database database(file);
    // Rows floor1 to floor400, each with its own number as the value. The log tests later read
    // floor400 to see that the file's own data is intact.
    database.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO preference SELECT 'floor' || i, i FROM n");
}

std::string RandomBytes(std::size_t count) {
    // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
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
    // Goes through SQLite directly, so the file gets none of the game's schema.
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
    std::string sql = "PRAGMA application_id = " + std::to_string(applicationId) + ";" +
                      "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('first');";
    if (keepLog) {
        sql += "PRAGMA journal_mode = WAL; INSERT INTO notes VALUES ('in the log');";
        // Closing the last connection normally moves the log into the file and deletes it. With
        // this switch the second note stays in the log alone, while the first was written before
        // the log was turned on and is in the file.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
    if (keepLog) {
        fs::path log = file;
        log += "-wal";
        // Without a log that holds something, the case would pass without testing the replay.
        ASSERT_GT(fs::file_size(log), 0u);
    }
}

// A database of ours from a newer version of the game. With keepLog, its last change
// stays in the write-ahead log, as when that version was killed.
void MakeNewer(const fs::path& file, bool keepLog) {
    // The game's schema with one more step after it.
    std::vector<std::string_view> newer(Database::SchemaSteps().begin(),
                                        Database::SchemaSteps().end());
    // The data version follows the number of steps: the game's own give 4, so this file has
    // version 5, the numbers the refusal message must show.
    newer.push_back("CREATE TABLE outbox (event TEXT);");
    { Database database(file, newer); }
    if (keepLog) {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
        // Keeps the insert below in the log when the connection closes.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Exclusive locking, set before the log is first touched, lets SQLite do without a -shm
        // index file, so only the log is left beside the database.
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
    // A size at or past the end would leave the file whole and the case would test nothing.
    ASSERT_GT(fs::file_size(file), size);
    WriteBytes(file, ReadBytes(file).substr(0, size));
}

void CutOursInHalf(const fs::path& file) {
    MakeOurs(file);
    // The file is a whole number of 4096-byte pages, so half of it is a multiple of 2048. The
    // extra 123 bytes put the cut inside a page and never on a page boundary.
    WriteBytes(file, ReadBytes(file).substr(0, fs::file_size(file) / 2 + 123));
}

// Overwrites a stretch in place and keeps the file's length, so the damage can't be told from the
// size.
void Scribble(const fs::path& file, std::size_t offset, std::size_t count) {
    std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), offset + count);
    bytes.replace(offset, count, RandomBytes(count));
    WriteBytes(file, bytes);
}

// Our database with its last `changes` changes still in the write-ahead log, as when the
// game was killed: a frame or more each, never moved into the file.
void MakeOursWithLog(const fs::path& file, int changes) {
    // This closes the file first, so the 400 rows are in the main file and only the changes below
    // go to the log.
    MakeOurs(file);
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(
        sqlite3_exec(connection, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (int change = 0; change < changes; ++change) {
        // Each statement is a transaction of its own and so adds at least one frame. With ten
        // changes the keys are floor0, which is new, and floor1 to floor9, which are set to 1;
        // floor400 is not touched.
        const std::string sql =
            "INSERT OR REPLACE INTO preference VALUES ('floor" + std::to_string(change) + "', 1)";
        ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(connection);
}

fs::path LogOf(const fs::path& file) {
    fs::path log = file;
    log += "-wal";
    return log;
}

// A write-ahead log starts with a header of 32 bytes, and each frame is a 24-byte header followed
// by one page, 4120 bytes here.
constexpr std::size_t LOG_HEADER = 32;
constexpr std::size_t FRAME = 24 + PAGE;

// Where frame `frame` (from 1) of a log of 4096-byte pages begins.
constexpr std::size_t FrameAt(std::size_t frame) {
    // Frame 1 begins at 32, frame 2 at 32 + 4120 = 4152 and frame 3 at 8272.
    return LOG_HEADER + (frame - 1) * FRAME;
}

void FlipByte(const fs::path& file, std::size_t offset) {
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), offset);
    // Flipping one bit always changes the byte, which writing a fixed value would not do if the
    // byte already held it.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x10);
    WriteBytes(file, bytes);
}

void CutLog(const fs::path& file, std::size_t size) {
    // Ten changes give at least ten frames, so the cuts and damage asked for in the first few
    // frames fall inside the log.
    MakeOursWithLog(file, 10);
    const fs::path log = LogOf(file);
    ASSERT_GT(fs::file_size(log), size);
    WriteBytes(log, ReadBytes(log).substr(0, size));
}

void DamageLog(const fs::path& file, std::size_t offset) {
    // Damage in an early frame leaves intact frames after it, which sets these cases apart from a
    // log whose last write was cut off.
    MakeOursWithLog(file, 10);
    FlipByte(LogOf(file), offset);
}

void SetHeaderByte(const fs::path& file, std::size_t offset, char value) {
    // The SQLite header keeps the write version at byte 18 and the read version at byte 19, and
    // the cases below set one of them at a time.
    MakeOurs(file);
    std::string bytes = ReadBytes(file);
    bytes[offset] = value;
    WriteBytes(file, bytes);
}

// One way to spoil a file. The function gets a path in an empty folder and must leave something
// there for Database to refuse.
struct BadFile {
    // Also becomes the end of the gtest test name, so it must be unique and hold only letters,
    // digits and underscores.
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string problem;  // words the message must hold
};

// gtest finds this by its name and argument types and prints the case's name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const BadFile& badFile, std::ostream* out) {
    *out << badFile.name;
}

class DatabaseRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(DatabaseRefuses, WithAClearMessageAndTouchesNothing) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    GetParam().make(file);
    // Taken after the file is built and before it is opened, so any difference at the end comes
    // from the open.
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
        // The way out names every file that goes with the progress.
        EXPECT_NE(message.find("move away " + file.string()), std::string::npos) << message;
        // The progress is then in two files. The log must be named after the words "move away",
        // because moving only the main file would leave the last changes behind.
        if (fs::exists(LogOf(file))) {
            EXPECT_NE(message.find(LogOf(file).string(), message.find("move away")),
                      std::string::npos)
                << message;
        }
    }
    // Compares the names and bytes of everything in the folder, so a replayed log, a new index
    // file or a forgotten draft fails here as well.
    EXPECT_EQ(Snapshot(folder.Path()), before);
}

// The cases go from files that are no database at all, through damaged, foreign and newer ones, to
// good files with a bad log. Each expected text is only a part of the message, long enough to tell
// the reasons apart.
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
                    // Bytes 16 and 17 hold the page size, high byte first: 0x10 0x00 is 4096, and
                    // 0x12 makes it 0x1200, or 4608, which is not a power of two as a page size
                    // has to be.
                    bytes[16] = '\x12';  // a page size of 0x1200 bytes
                    WriteBytes(f, bytes);
                },
                "is damaged: its header gives a page size of 4608 bytes"},
        BadFile{"CutAfterTheFirstPage", [](const fs::path& f) { CutOurs(f, PAGE); }, "is damaged"},
        BadFile{"CutInHalf", CutOursInHalf, "is damaged"},
        BadFile{"SecondPageScribbled",
                [](const fs::path& f) {
                    MakeOurs(f);
                    // The first page stays whole, so the header looks right and the damage shows
                    // only to a check that reads further pages.
                    Scribble(f, PAGE, 200);
                },
                "is damaged"},
        BadFile{"OurHeaderThenGarbage",
                [](const fs::path& f) {
                    MakeOurs(f);
                    // The SQLite header is the first 100 bytes. It is kept, application id
                    // included, and everything after it is overwritten.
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
        BadFile{"AFolder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder"},
        // A header SQLite would open read-only, or not read at all.
        BadFile{"ANewerWriteVersion", [](const fs::path& f) { SetHeaderByte(f, 18, 3); },
                "newer file format than this version of Telvanor can write"},
        BadFile{"ANewerReadVersion", [](const fs::path& f) { SetHeaderByte(f, 19, 3); },
                "newer file format than this version of Telvanor can read"},
        BadFile{"NoWriteVersion", [](const fs::path& f) { SetHeaderByte(f, 18, 0); }, "is damaged"},
        // The write-ahead log, which SQLite would drop from the first bad frame on.
        BadFile{"LogCutInsideItsHeader", [](const fs::path& f) { CutLog(f, 20); },
                "cut short: at 20 bytes"},
        BadFile{"LogSaltDamaged", [](const fs::path& f) { DamageLog(f, 17); },
                "-wal whose header is damaged"},
        BadFile{"LogPageSizeDamaged", [](const fs::path& f) { DamageLog(f, 10); },
                "whose header is damaged"},
        BadFile{"LogFirstFrameDamaged",
                [](const fs::path& f) { DamageLog(f, FrameAt(1) + 24 + 1000); },
                "damaged in its frame 1"},
        BadFile{"LogFirstFrameNumberDamaged",
                [](const fs::path& f) { DamageLog(f, FrameAt(1) + 3); }, "damaged in its frame 1"},
        BadFile{"LogThirdFrameSaltDamaged", [](const fs::path& f) { DamageLog(f, FrameAt(3) + 9); },
                "damaged in its frame 3"},
        BadFile{"LogSecondFrameChecksumDamaged",
                [](const fs::path& f) { DamageLog(f, FrameAt(2) + 17); }, "damaged in its frame 2"},
        BadFile{"LogCutInsideAFrame", [](const fs::path& f) { CutLog(f, FrameAt(2) + 1000); },
                "cut short in its frame 2"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

// Runs an attempt to open the file as a user who cannot override file permissions: in a
// child process that gives up root first, when the tests run as root. Returns the error
// message, or "" when the file opened.
std::string OpenWithoutPrivileges(const fs::path& file) {
    // Carries the child's message back to the parent, as the two processes share no memory after
    // the fork.
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        return "no pipe";
    }
    const pid_t child = test::ForkTiedToTest();
    if (child == 0) {
        ::close(pipe[0]);
        // Stays in place if a step below fails, so the test sees this text and does not take an
        // empty message for a successful open.
        std::string message = "could not give up root";
        // The order matters: groups and group id go first, because once the user id is given up
        // the process may no longer change them. A test run that is not root skips all three.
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
    // Reads until the pipe reports its end, which comes only when no process holds the write end
    // any more. That is why the parent closes its own copy first.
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
    // Read for all but write for none, so the result doesn't depend on whether the child is the
    // owner.
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms readWrite =
        readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A folder needs the execute bit before files inside it can be reached.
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
        // Permissions are taken away only now, since building the file needs to write to both the
        // file and its folder.
        fs::permissions(file, c.filePermissions);
        fs::permissions(folder, c.folderPermissions);
        const auto before = Snapshot(folder);

        // Root ignores permission bits, so the open has to happen in a child without root's
        // rights.
        const std::string message = OpenWithoutPrivileges(file);
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(Database, RefusesAFileAnotherCopyHasOpen) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    // Held by pointer so that it can be closed in the middle of the test.
    auto first = std::make_unique<Database>(file);
    try {
        Database second(file);
        ADD_FAILURE() << "two connections hold the file";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find("in use by another running copy"),
                  std::string::npos)
            << error.what();
    }
    // Once the first is closed the file must open again, so the refusal left no lock behind.
    first.reset();
    EXPECT_NO_THROW(Database again(file));
}

// How one copy of a pair started at once fared.
enum class Start : int { Ran = 0, InUse = 1, Refused = 2 };

// Starts two copies of the game on each file, all at the same moment, as a double-click on
// the first launch does: each opens the store, writes, and stays a while (longer than a copy
// waits for another), as a game that runs. Returns how each pair fared.
std::vector<std::array<Start, 2>> StartTwoAtOnce(const std::vector<fs::path>& files) {
    // The starting signal. No byte is ever written: each child waits in read, and when the parent
    // closes the last write end all the reads return at once. Every child must close its own copy
    // of the write end, or its read would never return.
    std::array<int, 2> go{};
    if (::pipe(go.data()) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::vector<std::array<pid_t, 2>> children(files.size());
    for (std::size_t pair = 0; pair < files.size(); ++pair) {
        for (pid_t& child : children[pair]) {
            child = test::ForkTiedToTest();
            if (child != 0) {
                continue;
            }
            ::close(go[1]);
            char ignored = 0;
            [[maybe_unused]] auto got = ::read(go[0], &ignored, 1);  // all start together
            Start start = Start::Ran;
            try {
                SqlitePreferenceStore store(files[pair]);
                // Adding one to the stored value lets the parent see later that a copy that ran
                // did write: 0 becomes 1, and 10 becomes 11.
                store.SetInt("currentFloor", store.GetInt("currentFloor") + 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            } catch (const StorageError& error) {
                start = error.InUse() ? Start::InUse : Start::Refused;
                if (!error.InUse()) {
                    // A gtest failure recorded in the child would be lost with it, so an
                    // unexpected reason goes to stderr and the exit status carries the rest.
                    std::fprintf(stderr, "%s\n", error.what());
                }
            }
            ::_exit(static_cast<int>(start));
        }
    }
    ::close(go[0]);
    ::close(go[1]);  // go
    // Refused is the starting value, so a child that crashes or ends with an unknown status counts
    // as a failure and not as a run.
    std::vector<std::array<Start, 2>> starts(files.size(), {Start::Refused, Start::Refused});
    for (std::size_t pair = 0; pair < files.size(); ++pair) {
        for (std::size_t i = 0; i < 2; ++i) {
            int status = 0;
            ::waitpid(children[pair][i], &status, 0);
            // Only 0 to 2 are values of Start; the cast must not see any other.
            if (WIFEXITED(status) && WEXITSTATUS(status) <= 2) {
                starts[pair][i] = static_cast<Start>(WEXITSTATUS(status));
            }
        }
    }
    return starts;
}

TEST(Database, OfTwoCopiesStartedAtOnceOneRunsAndTheOtherIsToldTheFileIsInUse) {
    constexpr int PAIRS = 200;
    constexpr int AT_ONCE = 20;  // pairs on separate files side by side, to keep the test short
    // The two rounds differ in what the copies race for: creating the folder and the file, or
    // opening one that is there.
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "a fresh data folder" : "an existing store");
        TempFolder top;
        int oneRan = 0;
        int bothRan = 0;  // one after the other: the first had closed by then
        int inUse = 0;
        int refused = 0;
        int unopenable = 0;
        int noneRan = 0;
        // 200 / 20 = 10 batches, each with 20 pairs, or 40 processes, alive together.
        for (int batch = 0; batch < PAIRS / AT_ONCE; ++batch) {
            std::vector<fs::path> files;
            for (int pair = 0; pair < AT_ONCE; ++pair) {
                // Each pair has a folder of its own, so only its two copies compete. In the fresh
                // round that folder doesn't exist yet.
                files.push_back(top / std::to_string(batch * AT_ONCE + pair) / "telvanor.db");
                if (!fresh) {
                    // The temporary store closes at the end of this statement, so the test itself
                    // doesn't hold the file when the copies start.
                    SqlitePreferenceStore(files.back()).SetInt("currentFloor", 10);
                }
            }
            for (const std::array<Start, 2>& starts : StartTwoAtOnce(files)) {
                const int ran =
                    static_cast<int>(std::count(starts.begin(), starts.end(), Start::Ran));
                oneRan += ran == 1 ? 1 : 0;
                bothRan += ran == 2 ? 1 : 0;
                noneRan += ran == 0 ? 1 : 0;
                inUse += static_cast<int>(std::count(starts.begin(), starts.end(), Start::InUse));
                refused +=
                    static_cast<int>(std::count(starts.begin(), starts.end(), Start::Refused));
            }
            for (const fs::path& file : files) {
                try {
                    SqlitePreferenceStore store(file);
                    // At least one copy must have added its one: 0 + 1 = 1 on a fresh file, 10 + 1
                    // = 11 on an existing one. If both ran in turn the value is one higher, so
                    // this is a lower bound.
                    EXPECT_GE(store.GetInt("currentFloor"), fresh ? 1 : 11);
                } catch (const StorageError& error) {
                    ++unopenable;
                    ADD_FAILURE() << error.what();
                }
                // Nothing but the file is left: no draft, no lock, no log.
                EXPECT_EQ(Snapshot(file.parent_path()).size(), 1u) << file;
            }
        }
        std::cout << "two copies at once on " << (fresh ? "a fresh folder" : "an existing store")
                  << ": " << PAIRS << " pairs, " << oneRan << " with one copy running and " << inUse
                  << " told the file is in use, " << bothRan << " one after the other, " << noneRan
                  << " with none running, " << refused << " other refusals, " << unopenable
                  << " stores that do not open\n";
        // How many pairs ran one after the other depends on timing, so that number is only
        // printed. What must hold is that one copy of each pair runs and that the other, if turned
        // away, is told the file is in use.
        EXPECT_EQ(noneRan, 0);
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(unopenable, 0);
    }
}

TEST(Database, NamesAnotherProgramThatHoldsTheFilesLock) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    { Database made(file); }
    // Another program (here `sleep`, which keeps the lock its starter took) holds SQLite's
    // write lock on the file, as a tool in the middle of a write does.
    const pid_t child = test::ForkTiedToTest();
    if (child == 0) {
        // The descriptor stays open on purpose. A lock of this kind belongs to the process,
        // survives execl, and would be dropped if the process closed the file.
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // SQLite puts its lock bytes at 1 GiB: one pending, one reserved and 510 shared, 512 in
        // all. A write lock over the whole range keeps readers out too.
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
        // Tries up to 500 times, 10 ms apart, so it waits about five seconds at the longest.
        const int fd = ::open(file.c_str(), O_RDONLY);
        // Filled in anew on each try, because the query overwrites it: the kernel sets the type to
        // F_UNLCK when nothing stands in the way, and otherwise describes the lock it found.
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
        // Another program must not be reported as a second copy of the game, neither in the words
        // nor, on the next line, by InUse.
        EXPECT_EQ(message.find("copy of Telvanor"), std::string::npos) << message;
        EXPECT_FALSE(error.InUse());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been killed and waited for by now, so its lock is gone with it.
    EXPECT_NO_THROW(Database again(file));
}

TEST(Database, CreatesItsFolderAndACompleteFileInOneStep) {
    TempFolder top;
    // Neither level exists yet, so Database must create both.
    const fs::path folder = top / "a" / "b";
    const fs::path file = folder / "telvanor.db";
    { Database database(file); }
    // Bytes 68 to 71 of the SQLite header hold the application id.
    EXPECT_EQ(ReadBytes(file).substr(68, 4), "TLVN");  // the application id, in the main file
    EXPECT_EQ(Snapshot(folder).size(), 1u) << "nothing but the database is left beside it";

    // A draft left by a crash in the middle of a creation does not stop the next one.
    fs::remove(file);
    // The suffix must be the one Database gives its own draft, or the leftover would never be met.
    fs::path draft = file;
    draft += ".new";
    WriteBytes(draft, "cut short");
    { Database database(file); }
    EXPECT_EQ(Snapshot(folder).size(), 1u);
}

// What a kill in the middle of a write to the log leaves: the frame's header without its
// page, a page cut where the kernel's copy stopped, or an old frame from before the log last
// started over. Opening takes the frames before it, as SQLite does.
TEST(Database, ALogCutShortByAKilledWriteStillOpens) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    // The frames here run from 8272 to 12392 for the third and from 12392 to 16512 for the fourth.
    // The second case cuts at 3 * 4096 = 12288, inside frame 3 but on a memory page boundary; the
    // refused case above cuts frame 2 at 5152, which is on no such boundary.
    const Case cases[] = {
        {"a frame's header without its page",
         [](const fs::path& log) { WriteBytes(log, ReadBytes(log).substr(0, FrameAt(4) + 24)); }},
        {"a page cut at a page of memory",
         [](const fs::path& log) { WriteBytes(log, ReadBytes(log).substr(0, 3 * PAGE)); }},
        {"a page left half old",
         [](const fs::path& log) {
             std::string bytes = ReadBytes(log);
             // Makes frame 4 the last one, so nothing follows the page that is spoiled next. A bad
             // frame with good ones after it is refused in the cases above.
             bytes.resize(FrameAt(5));
             // Changes 100 bytes in the middle of the frame's page but leaves its header alone, so
             // the checksum no longer fits.
             bytes.replace(FrameAt(4) + 24 + 2000, 100, std::string(100, 'x'));
             WriteBytes(log, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder / "telvanor.db";
        MakeOursWithLog(file, 10);
        c.spoil(LogOf(file));
        auto database = std::make_shared<Database>(file);
        SqlitePreferenceStore store(database);
        // The log holds only floor0 to floor9, so this value must come from the main file,
        // whichever frames were taken.
        EXPECT_EQ(store.GetInt("floor400"), 400) << "the file's own data";
    }
}

TEST(Database, LeftoversOfAFileThatIsGoneAreMovedAsideBeforeANewOne) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    MakeOursWithLog(file, 10);
    fs::path index = file;
    index += "-shm";
    WriteBytes(index, "an index");
    fs::remove(file);  // "move the file away", and the log stays behind
    // Kept to check that the log is moved with its bytes unchanged.
    const std::string log = ReadBytes(LogOf(file));

    std::vector<std::string> notices;
    {
        auto database = std::make_shared<Database>(file);
        notices = database->Notices();
        SqlitePreferenceStore store(database);
        // SQLite would otherwise take a log with a matching name as part of the new database.
        EXPECT_TRUE(store.Values().empty()) << "new progress, none of the old log's";
    }
    // One notice for each file moved, the log and the index.
    ASSERT_EQ(notices.size(), 2u);
    std::map<std::string, std::string> aside;
    for (const auto& [name, bytes] : Snapshot(folder.Path())) {
        if (name.find(".moved-") != std::string::npos) {
            // What follows ".moved-" isn't known to the test, so it is cut off and the files are
            // compared by their old names.
            aside[name.substr(0, name.find(".moved-"))] = bytes;
        }
    }
    EXPECT_EQ(aside, (std::map<std::string, std::string>{{"telvanor.db-shm", "an index"},
                                                         {"telvanor.db-wal", log}}));
    for (const std::string& notice : notices) {
        EXPECT_NE(notice.find("moved it to " + folder.Path().string() + "/telvanor.db-"),
                  std::string::npos)
            << notice;
    }
    EXPECT_TRUE(Database(file).Notices().empty()) << "once the file exists, nothing is moved";
}

TEST(Database, UpgradesAnOlderFileAndKeepsItsData) {
    TempFolder folder;
    const fs::path file = folder / "telvanor.db";
    // The temporary closes the file at the end of the statement, so that the next open is a real
    // upgrade.
    SqlitePreferenceStore(file).SetInt("currentFloor", 42);

    // The game's schema with one more step after it.
    std::vector<std::string_view> newer(Database::SchemaSteps().begin(),
                                        Database::SchemaSteps().end());
    // The step inserts a row as well as making the table, so the number of rows tells how often it
    // ran.
    newer.push_back(
        "CREATE TABLE outbox (event TEXT NOT NULL); INSERT INTO outbox VALUES ('upgraded');");
    {
        auto database = std::make_shared<Database>(file, newer);
        // The old value must still be there after the new step has run.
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
        // Only the first schema step is applied, which leaves the file at version 1 with no outbox
        // tables.
        auto database = std::make_shared<Database>(file, Database::SchemaSteps().first(1));
        SqlitePreferenceStore(database).SetInt("currentFloor", 42);
    }
    // Opening with the full list must run the remaining steps on the existing file.
    auto database = std::make_shared<Database>(file);
    EXPECT_EQ(SqlitePreferenceStore(database).GetInt("currentFloor"), 42);
    // The counter's row must exist already with 0, put there by the upgrade, since no outbox has
    // been opened on this file.
    Statement dropped(*database, "SELECT value FROM outbox_counter WHERE name = 'dropped'");
    ASSERT_TRUE(dropped.Step());
    EXPECT_EQ(dropped.ColumnInt(0), 0);
}

}  // namespace
}  // namespace telvanor
