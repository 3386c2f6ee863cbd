// The headless game on the durable store, killed at random moments while it plays and
// finishes floors: whatever it had been told was stored must be there afterwards, and the
// game must start again where the store says.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/data_files.h"
#include "child_process.h"
#include "delivery/busy_delivery.h"
#include "delivery/loopback_collector.h"
#include "levels/floors_file.h"
#include "rules/preference_keys.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

namespace fs = std::filesystem;

constexpr int LAST_FLOOR = 3;  // the first building only: small and quick under ASan

// The floors of the first building, from the game's own file.
const std::map<int, FloorLayout>& FirstBuilding() {
    static const std::map<int, FloorLayout> floors = [] {
        std::map<int, FloorLayout> first;
        for (int floor = 1; floor <= LAST_FLOOR; ++floor) {
            first.emplace(floor, ShippedFloorLayouts().at(floor));
        }
        return first;
    }();
    return floors;
}

// Passes every write through to the durable store and tells the pipe about it: "?key=value"
// before the write and "key=value" once SetInt has returned, each line in one write(2). A
// batch goes as one line of its writes joined by ';', before and after. Before each write an
// event goes to the outbox on the same database, "+" once it is stored, and the outbox's
// sender delivers the events to `collector` meanwhile.
class ReportingStore final : public PreferenceStore {
  public:
    ReportingStore(std::unique_ptr<SqlitePreferenceStore> inner, int pipe,
                   const std::string& collector)
        : inner_(std::move(inner)), pipe_(pipe), delivery_(inner_->SharedDatabase(), collector) {}

    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::int32_t GetInt(std::string_view key) const override { return inner_->GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override {
        Event();
        const std::string line = std::string(key) + '=' + std::to_string(value) + '\n';
        Send('?' + line);
        inner_->SetInt(key, value);
        Send(line);
    }
    void SetInts(std::span<const PreferenceWrite> writes) override {
        Event();
        std::string line;
        for (const PreferenceWrite& write : writes) {
            line += (line.empty() ? "" : ";") + write.key + '=' + std::to_string(write.value);
        }
        line += '\n';
        Send('?' + line);
        inner_->SetInts(writes);
        Send(line);
    }

  private:
    void Event() {
        if (delivery_.Event()) {
            Send("+\n");
        }
    }
    void Send(const std::string& line) const {
        if (::write(pipe_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ::_exit(4);
        }
    }

    std::unique_ptr<SqlitePreferenceStore> inner_;
    int pipe_;
    testing::BusyDelivery delivery_;
};

SimOptions GameOn(const fs::path& dataDir) {
    SimOptions options;
    options.floors = FirstBuilding();
    options.now = 1709294400;
    options.dataDir = dataDir;
    return options;
}

// The child: plays the first building over and over, from wherever the store stands, until
// it is killed. Past the last floor it puts the progress back to the first floor (through
// the same reporting store) and launches the game again.
[[noreturn]] void PlayUntilKilled(const fs::path& dataDir, int pipe, const std::string& collector) {
    try {
        SimOptions options = GameOn(dataDir);
        options.wrapStore = [pipe, &collector](std::unique_ptr<PreferenceStore> durable) {
            std::unique_ptr<SqlitePreferenceStore> sqlite(
                dynamic_cast<SqlitePreferenceStore*>(durable.release()));
            return std::make_unique<ReportingStore>(std::move(sqlite), pipe, collector);
        };
        SimSession session(std::move(options));
        for (;;) {
            if (session.Store().GetInt(keys::CURRENT_FLOOR) > LAST_FLOOR) {
                // The floor last, so that a kill halfway leaves the store past the end.
                for (int floor = 1; floor <= LAST_FLOOR; ++floor) {
                    session.Store().SetInt("floor" + std::to_string(floor), 0);
                }
                session.Store().SetInt(keys::CURRENT_BUILDING, 1);
                session.Store().SetInt(keys::CURRENT_FLOOR, 1);
                session.Restart();
            }
            AutoplayOptions through;
            through.throughFloor = LAST_FLOOR;
            const AutoplayResult played = Autoplay(session, through);
            // A kill inside a finish can leave the last floor counted as done but not yet
            // moved on from; the game then moves on, past the floors this scene has.
            if (!played.ok && session.Store().GetInt(keys::CURRENT_FLOOR) <= LAST_FLOOR) {
                std::cerr << "the killed game: " << played.message << '\n'
                          << session.Dump() << '\n';
                ::_exit(3);
            }
        }
    } catch (...) {
    }
    ::_exit(2);
}

using Writes = std::vector<std::pair<std::string, std::int32_t>>;

struct Reported {
    std::map<std::string, std::int32_t> acknowledged;  // the last acknowledged value per key
    std::optional<Writes> pending;  // begun, not acknowledged: one write or a batch
    int writes = 0;
    int events = 0;               // appended to the outbox and acknowledged
    bool finishedAFloor = false;  // a floor's finish was among the acknowledged writes
};

Writes ParseWrites(const std::string& line) {
    Writes writes;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, ';');) {
        const std::size_t equals = part.find('=');
        writes.emplace_back(part.substr(0, equals), std::stoi(part.substr(equals + 1)));
    }
    return writes;
}

Reported ParseReports(const std::string& text) {
    Reported reported;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == "+") {
            ++reported.events;
            continue;
        }
        if (line.starts_with('?')) {
            reported.pending = ParseWrites(line.substr(1));
            continue;
        }
        const Writes writes = ParseWrites(line);
        EXPECT_TRUE(reported.pending && *reported.pending == writes)
            << "acknowledged a write that was not begun: " << line;
        reported.pending.reset();
        for (const auto& [key, value] : writes) {
            reported.acknowledged[key] = value;
            ++reported.writes;
            if (key == keys::CURRENT_FLOOR && value > 1) {
                reported.finishedAFloor = true;
            }
        }
    }
    return reported;
}

// A floor's finish: the floor's key, then "currentFloor", then at a building's end
// "currentBuilding", all in one batch.
bool IsFinish(const Writes& writes) {
    return writes.size() >= 2 && writes[0].first.starts_with("floor") &&
           writes[1].first == keys::CURRENT_FLOOR &&
           (writes.size() == 2 ||
            (writes.size() == 3 && writes[2].first == keys::CURRENT_BUILDING));
}

// When to kill the child: once it has sent `lines` report lines (begun or acknowledged
// writes), or with duringFinish once it has begun a floor's finish, then after `delay` more.
struct KillMoment {
    int lines = 0;
    bool duringFinish = false;
    std::chrono::microseconds delay{0};
};

// Whether the reports so far end with a finish that has begun and not yet returned (or, not
// to wait for ever, whether many finishes have gone by).
bool AFinishHasBegun(const std::string& text) {
    if (!text.ends_with('\n')) {
        return false;
    }
    const std::size_t start = text.rfind('\n', text.size() - 2);
    const std::string last = text.substr(start == std::string::npos ? 0 : start + 1);
    if (last.starts_with('?') && IsFinish(ParseWrites(last.substr(1, last.size() - 2)))) {
        return true;
    }
    return std::count(text.begin(), text.end(), ';') > 200;
}

// Reads the child's reports until `enough` says so (or the child has gone quiet for a while).
template <typename Enough>
void ReadUntil(int pipe, std::string& text, Enough enough) {
    std::array<char, 4096> buffer{};
    while (!enough(text)) {
        pollfd ready{pipe, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) {
            ADD_FAILURE() << "the game went quiet after " << text.size() << " bytes of reports";
            return;
        }
        const ssize_t got = ::read(pipe, buffer.data(), buffer.size());
        if (got <= 0) {
            return;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

void ReadLines(int pipe, int lines, std::string& text) {
    auto enough = [lines](const std::string& sofar) {
        return std::count(sofar.begin(), sofar.end(), '\n') >= lines;
    };
    ReadUntil(pipe, text, enough);
}

// Runs the child and kills it at the moment; what it had reported by then.
Reported KillDuringPlay(const fs::path& dataDir, const std::string& collector, KillMoment moment) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = test::ForkTiedToTest();
    if (child == 0) {
        ::close(pipe[0]);
        PlayUntilKilled(dataDir, pipe[1], collector);
    }
    ::close(pipe[1]);
    std::string text;
    if (moment.duringFinish) {
        ReadUntil(pipe[0], text, AFinishHasBegun);
    } else {
        ReadLines(pipe[0], moment.lines, text);
    }
    std::this_thread::sleep_for(moment.delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the game stopped by itself, status " << status;
    ReadLines(pipe[0], std::numeric_limits<int>::max(), text);
    ::close(pipe[0]);
    return ParseReports(text);
}

TEST(CrashSafetyTest, AKilledGameKeepsEveryAcknowledgedWriteAndStartsWhereTheStoreSays) {
    testing::TempFolder folder;
    const fs::path dataDir = folder / "data";
    const fs::path file = dataDir / DATABASE_FILE_NAME;
    std::mt19937 random(20261223);
    // Some kills land in the opening of the store and the building of the scene; the rest
    // a little after one of the game's writes, in play and in the bursts of a floor's finish.
    std::uniform_int_distribution<int> early(0, 15'000);
    std::uniform_int_distribution<int> afterLines(1, 16);
    std::uniform_int_distribution<int> soonAfter(0, 3'000);
    // And then kills while a floor's finish is being written: it must be stored whole or not
    // at all, never leaving the finished floor the one to play next.
    constexpr int ROUNDS = 200;
    constexpr int FINISH_ROUNDS = 120;
    std::uniform_int_distribution<int> inTheFinish(0, 1'500);

    std::map<std::string, std::int32_t> expected;
    int killsAfterAFinish = 0;
    int acknowledgedInAll = 0;
    int killsDuringAFinish = 0;
    int tornFinishes = 0;
    int eventsInAll = 0;
    std::set<std::string> eventIds;
    // The delivery thread is live and busy all along: the collector sets every other batch
    // aside (a transaction of the sender's thread) and takes the rest.
    testing::LoopbackCollector collector;
    collector.SetAnswer(testing::LoopbackCollector::Answer::RefuseEveryOther);
    for (int round = 0; round < ROUNDS + FINISH_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        KillMoment moment;
        if (round >= ROUNDS) {
            moment.duringFinish = true;
            moment.delay = std::chrono::microseconds(inTheFinish(random));
        } else if (round % 4 == 0) {
            moment.delay = std::chrono::microseconds(early(random));
        } else {
            moment.lines = afterLines(random);
            moment.delay = std::chrono::microseconds(soonAfter(random));
        }
        const Reported reported = KillDuringPlay(dataDir, collector.Address(), moment);
        acknowledgedInAll += reported.writes;
        eventsInAll += reported.events;
        testing::GatherEventIds(std::make_shared<Database>(file), collector.Bodies(), eventIds);
        ASSERT_GE(eventIds.size(), static_cast<std::size_t>(eventsInAll))
            << "an event acknowledged as stored is neither in the file nor at the collector";
        killsAfterAFinish += reported.finishedAFloor ? 1 : 0;
        for (const auto& [key, value] : reported.acknowledged) {
            expected[key] = value;
        }

        std::map<std::string, std::int32_t> stored;
        {
            SqlitePreferenceStore store(file);  // must open whenever the kill came
            stored = {store.Values().begin(), store.Values().end()};
        }
        // The write under way at the kill may have reached the disk, or not; a batch all of
        // it or none of it.
        if (reported.pending) {
            std::size_t arrived = 0;
            for (const auto& [key, value] : *reported.pending) {
                auto it = stored.find(key);
                arrived += it != stored.end() && it->second == value ? 1 : 0;
            }
            if (arrived == reported.pending->size()) {
                for (const auto& [key, value] : *reported.pending) {
                    expected[key] = value;
                }
            }
            if (IsFinish(*reported.pending)) {
                ++killsDuringAFinish;
                tornFinishes += arrived != 0 && arrived != reported.pending->size() ? 1 : 0;
            }
        }
        ASSERT_EQ(stored, expected);

        // Every 20th time, a new run on the store plays the floor the store says is next;
        // what it writes is then what the store must hold.
        // A floor whose finish was stored but not the move past it counts as done.
        int next = std::max(1, stored[std::string(keys::CURRENT_FLOOR)]);
        if (stored["floor" + std::to_string(next)] == 1) {
            ADD_FAILURE() << "floor " << next << " is finished and still the current floor";
            ++tornFinishes;
            ++next;
        }
        if (round % 20 == 19 && next <= LAST_FLOOR) {
            {
                SimSession session(GameOn(dataDir));
                AutoplayOptions one;
                one.throughFloor = next;
                const AutoplayResult played = Autoplay(session, one);
                ASSERT_TRUE(played.ok) << played.message;
                ASSERT_EQ(played.floorsPlayed, std::vector<int>{next});
            }
            SqlitePreferenceStore store(file);
            expected = {store.Values().begin(), store.Values().end()};
        }
    }
    std::cout << "crash safety: " << acknowledgedInAll << " acknowledged writes, "
              << killsAfterAFinish << " of " << ROUNDS + FINISH_ROUNDS
              << " kills after a floor's finish, " << killsDuringAFinish
              << " while a finish was being written, " << tornFinishes << " finishes torn; "
              << eventsInAll << " acknowledged events, " << collector.Bodies().size()
              << " batches posted meanwhile (every other one set aside)\n";
    // About four a round on an idle machine; far fewer only when the sender stood still.
    EXPECT_GT(collector.Bodies().size(), static_cast<std::size_t>(ROUNDS / 4))
        << "the delivery thread was not busy beside the game's writes";
    EXPECT_GT(killsAfterAFinish, 20) << "too few kills came after a floor was finished";
    EXPECT_GT(killsDuringAFinish, 20) << "too few kills came while a finish was written";
    EXPECT_EQ(tornFinishes, 0);
}

}  // namespace
}  // namespace telvanor
