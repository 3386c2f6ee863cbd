// `telvanor sim --data-dir` on a store file it must not use: one clear message, a non-zero
// exit, the file left byte for byte as it was, and never a silent fresh start.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/data_files.h"
#include "child_process.h"
#include "storage/data_location.h"
#include "storage/database.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TempFolder;
using testing::WriteBytes;

// A store of ours with a player's progress, several pages long.
void MakeStore(const fs::path& file) {
    Database database(file);
    database.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO preference SELECT 'floor' || i, 1 FROM n");
    database.Execute("INSERT INTO preference VALUES ('currentFloor', 301)");
}

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs `telvanor sim` in a child that gives up root first (when the tests run as root), so
// that file permissions hold for it as for a player. The child reads the game's floors and
// ways from `gameData`: the source tree may sit where others cannot enter (a 0700 home).
Outcome RunSimWithoutPrivileges(const std::vector<std::string>& args, const fs::path& gameData) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        return {};
    }
    const pid_t child = test::ForkTiedToTest();
    if (child == 0) {
        ::close(pipe[0]);
        int status = 99;
        std::ostringstream out;
        std::ostringstream err;
        if (::geteuid() != 0 ||
            (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            std::vector<std::string_view> views(args.begin(), args.end());
            UseDataFolder(gameData);
            status = RunCli(views, out, err);
        }
        const std::string text = err.str();
        [[maybe_unused]] auto written = ::write(pipe[1], text.data(), text.size());
        ::_exit(status);
    }
    ::close(pipe[1]);
    Outcome outcome;
    std::array<char, 512> buffer{};
    for (ssize_t got; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
        outcome.err.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(SimStoreTest, ABadStoreFileIsRefusedWithOneMessageAndLeftAsItWas) {
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const fs::perms all = fs::perms::all;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        fs::perms folderPermissions;
        const char* problem;  // words the message must hold
    };
    const Case cases[] = {
        {"cut short",
         [](const fs::path& f) {
             WriteBytes(f, ReadBytes(f).substr(0, fs::file_size(f) / 2 + 100));
         },
         all, "left the file as it is"},
        {"garbage in the header",
         [](const fs::path& f) {
             std::string bytes = ReadBytes(f);
             bytes.replace(0, 64, std::string(64, '\x5a'));
             WriteBytes(f, bytes);
         },
         all, "not an SQLite database"},
        {"garbage throughout", [](const fs::path& f) { WriteBytes(f, std::string(9000, '#')); },
         all, "not an SQLite database"},
        {"read-only file", [](const fs::path& f) { fs::permissions(f, readOnly); },
         readOnly | enter | fs::perms::owner_write, "cannot be written"},
        {"read-only folder", [](const fs::path&) {}, readOnly | enter, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        fs::permissions(top.Path(), all);  // reachable by the unprivileged child
        const fs::path data = top / "data";
        const fs::path file = data / DATABASE_FILE_NAME;
        fs::create_directory(data);
        MakeStore(file);
        fs::permissions(file, all);
        c.spoil(file);
        const fs::path game = top / "game";
        fs::create_directory(game);
        for (const fs::path& shipped : {ShippedFloorsFile(), ShippedWaysFile()}) {
            fs::copy_file(shipped, game / shipped.filename());
            fs::permissions(game / shipped.filename(), readOnly);
        }
        fs::permissions(game, readOnly | enter);
        const fs::path script = top / "play.sim";
        WriteBytes(script, "frames 2\ndump\n");
        fs::permissions(script, all);
        fs::permissions(data, c.folderPermissions);
        const auto before = Snapshot(data);

        const Outcome outcome = RunSimWithoutPrivileges(
            {"sim", "--data-dir", data.string(), "--script", script.string(), "--now", "0"}, game);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_TRUE(outcome.err.starts_with("telvanor sim: " + file.string())) << outcome.err;
        EXPECT_NE(outcome.err.find(c.problem), std::string::npos) << outcome.err;
        EXPECT_EQ(Snapshot(data), before);
    }
}

TEST(SimStoreTest, AStoreAnotherCopyHoldsIsInUseAndAStoreWithoutItsFileStartsAfresh) {
    TempFolder top;
    const fs::path data = top / "data";
    const fs::path file = data / DATABASE_FILE_NAME;
    const fs::path script = top / "play.sim";
    WriteBytes(script, "frames 2\n");
    const std::vector<std::string> words = {
        "sim", "--data-dir", data.string(), "--script", script.string(), "--now", "0"};
    const std::vector<std::string_view> args(words.begin(), words.end());
    {
        auto running = std::make_unique<Database>(file);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, out, err), 1);
        EXPECT_NE(err.str().find("in use by another running copy"), std::string::npos) << err.str();
    }
    // The file moved away and its log left behind: the log is moved aside, and said so.
    MakeStore(file);
    {
        fs::path log = file;
        log += "-wal";
        WriteBytes(log, "an old log");
    }
    fs::remove(file);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli(args, out, err), 0) << err.str();
    EXPECT_TRUE(err.str().starts_with("telvanor sim: " + file.string() + "-wal was left from"))
        << err.str();
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace telvanor
