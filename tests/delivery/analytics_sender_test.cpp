/*
 * Checks that queued analytics events survive refusals, timeouts, shutdown and a killed process on
 * their way from a database-backed outbox to a collector on the loopback interface. Events enter
 * an outbox through its client classes, then leave in batches, either by direct SendOneBatch
 * calls, through a background AnalyticsSender, or from a child process running the flush command.
 * The collector keeps the request bodies it receives, and the helpers here pull event ids or batch
 * sizes back out of them. Delivery may repeat an event, so the tests compare ids rather than raw
 * request counts unless batching itself is under test.
 */
#include "delivery/analytics_sender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analytics/service_clients.h"
#include "child_process.h"
#include "delivery/loopback_collector.h"
#include "storage/storage_test_support.h"

extern char** environ;

namespace telvanor {
namespace {

using Answer = testing::LoopbackCollector::Answer;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Every event in the bodies the collector got, by id; fails the test when two copies of one id
// differ, so duplicates can only be the same event sent again.
std::map<std::string, std::string> EventsById(const std::vector<std::string>& bodies) {
    std::map<std::string, std::string> events;
    for (const std::string& body : bodies) {
        for (std::size_t at = body.find("{\"id\":\""); at != std::string::npos;
             at = body.find("{\"id\":\"", at + 1)) {
            // The closing brace is searched for only after the "time" key, so a brace inside an
            // earlier field does not cut the event short.
            const std::string event =
                body.substr(at, body.find('}', body.find("\"time\"", at)) - at + 1);
            // The opening {"id":" is 7 characters long and a UUID in text form is 36, hence the
            // two numbers.
            const std::string id = event.substr(7, 36);
            // emplace leaves the first copy in place when the id is already known, so a resent
            // event is compared with that first copy.
            const auto [existing, added] = events.emplace(id, event);
            EXPECT_TRUE(added || existing->second == event) << "two different events under " << id;
        }
    }
    return events;
}

// Gives each test its own folder, collector and fixed clock. The outboxes and senders are locals
// of the test bodies, so they are destroyed before the collector and folder they use.
class Sender : public ::testing::Test {
  protected:
    std::shared_ptr<Database> Open() { return std::make_shared<Database>(folder_ / "telvanor.db"); }

    // Puts `count` events in the outbox and returns their ids.
    std::set<std::string> Fill(AnalyticsOutbox& outbox, int count) {
        // The ids are read back from the outbox because sending an event does not return one.
        // Oldest(count) matches the events just added only if the outbox was empty and no sender
        // is draining it; callers that break this must ignore the result.
        OutboxAnalyticsClient analytics(outbox);
        for (int i = 0; i < count; ++i) {
            analytics.SendDesignEvent("floor:" + std::to_string(i), i);
        }
        std::set<std::string> ids;
        for (const OutboxEvent& event : outbox.Oldest(static_cast<std::size_t>(count))) {
            ids.insert(event.id);
        }
        return ids;
    }

    // Retry and idle times are milliseconds so that several failures and recoveries fit well
    // inside the five seconds Eventually allows. Tests that need one timing to dominate override
    // just that field on the returned copy.
    SenderOptions Options() const {
        SenderOptions options;
        options.collectorAddress = collector_.Address();
        options.requestTimeout = 2000ms;
        options.firstRetry = 10ms;
        options.longestRetry = 40ms;
        options.idleCheck = 20ms;
        return options;
    }

    testing::TempFolder folder_;
    testing::LoopbackCollector collector_;
    FixedWallClock clock_{UtcTime{std::chrono::seconds(1700000000)}, {}};
};

TEST_F(Sender, AnAcceptedBatchIsDeletedAndEveryEventArrives) {
    AnalyticsOutbox outbox(Open(), clock_);
    const std::set<std::string> ids = Fill(outbox, 250);
    // 250 events leave as 100, 100 and 50, which pins the batch limit at 100 and shows that a
    // last, partly filled batch is sent too.
    for (std::size_t expected : {100U, 100U, 50U}) {
        const BatchResult result = SendOneBatch(outbox, Options());
        EXPECT_TRUE(result.accepted) << result.problem;
        EXPECT_EQ(result.events, expected);
    }
    EXPECT_EQ(outbox.Count(), 0);
    ASSERT_EQ(collector_.Bodies().size(), 3U);
    EXPECT_THAT(collector_.Bodies()[0], ::testing::StartsWith("{\"events\":[{\"id\":\""));
    std::set<std::string> arrived;
    for (const auto& [id, event] : EventsById(collector_.Bodies())) {
        arrived.insert(id);
    }
    EXPECT_EQ(arrived, ids);
}

// A refusal and a collector that never answers both keep the batch whole, and the next try
// sends the same events under the same ids.
TEST_F(Sender, AFailedBatchStaysAndIsSentAgainUnderTheSameIds) {
    struct Case {
        Answer answer;
        std::string problem;
    };
    // One case fails with a prompt HTTP status, the other by running into the request timeout.
    // Both must report their cause and leave the events queued.
    for (const Case& c :
         {Case{Answer::Refuse, "HTTP 503"}, Case{Answer::Silent, "curl: Timeout"}}) {
        testing::TempFolder folder;
        AnalyticsOutbox outbox(std::make_shared<Database>(folder / "t.db"), clock_);
        Fill(outbox, 30);
        collector_.SetAnswer(c.answer);
        SenderOptions options = Options();
        // Shortened from the fixture's two seconds because the silent case has to sit out the
        // whole timeout; the three-second bound below leaves room for a slow machine.
        options.requestTimeout = 300ms;
        const auto started = std::chrono::steady_clock::now();
        const BatchResult failed = SendOneBatch(outbox, options);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_FALSE(failed.accepted);
        EXPECT_THAT(failed.problem, HasSubstr(c.problem));
        EXPECT_EQ(outbox.Count(), 30);

        collector_.SetAnswer(Answer::Accept);
        EXPECT_TRUE(SendOneBatch(outbox, options).accepted);
        EXPECT_EQ(outbox.Count(), 0);
        const std::vector<std::string> bodies = collector_.Bodies();
        ASSERT_GE(bodies.size(), 2U);
        // The collector is shared by both cases, so its list keeps growing. Only the last two
        // bodies belong to this case: the failed attempt and the accepted one, which must hold
        // identical events.
        EXPECT_EQ(EventsById({bodies[bodies.size() - 2]}), EventsById({bodies.back()}));
    }
}

TEST_F(Sender, NothingIsSentWithoutACollector) {
    AnalyticsOutbox outbox(Open(), clock_);
    Fill(outbox, 3);
    // Default options carry no collector address, unlike those from Options(), so the batch must
    // fail without losing events or reaching the collector that is listening.
    const BatchResult result = SendOneBatch(outbox, SenderOptions{});
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(outbox.Count(), 3);
    EXPECT_TRUE(collector_.Bodies().empty());
}

TEST(SenderRetries, BackOffExponentiallyWithJitterUpToTheLongest) {
    SenderOptions options;
    options.firstRetry = 1000ms;
    options.longestRetry = 60000ms;
    struct Case {
        int failures;
        double unit;
        std::chrono::milliseconds delay;
    };
    // The expected values follow min(first * 2^(failures - 1), longest) * (1 - unit / 2). Three
    // failures at unit 0.5 give 4000 * 0.75 = 3000 ms; seven would give 64000 and are capped at
    // 60000. The cases with 1000 failures guard against the doubling overflowing before the cap
    // applies.
    for (const Case& c : {Case{1, 0.0, 1000ms}, Case{2, 0.0, 2000ms}, Case{3, 0.0, 4000ms},
                          Case{3, 0.5, 3000ms}, Case{3, 0.999, 2002ms}, Case{7, 0.0, 60000ms},
                          Case{1000, 0.0, 60000ms}, Case{1000, 0.999, 30030ms}}) {
        EXPECT_EQ(RetryWait(options.firstRetry, options.longestRetry, c.failures, c.unit), c.delay)
            << c.failures << " failures, unit " << c.unit;
    }
}

// Waits up to five seconds for `done`.
template <typename Done>
bool Eventually(Done done) {
    // The condition is evaluated again after the loop, even when it has already held, so `done`
    // must be repeatable and free of side effects.
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST_F(Sender, TheBackgroundSenderRetriesUntilTheCollectorTakesEverything) {
    AnalyticsOutbox outbox(Open(), clock_);
    const std::set<std::string> ids = Fill(outbox, 120);
    collector_.SetAnswer(Answer::Refuse);
    AnalyticsSender sender(outbox, Options());
    // Waiting for three failures proves that the sender keeps retrying by itself before the
    // collector starts accepting.
    EXPECT_TRUE(Eventually([&] { return sender.BatchesFailed() >= 3; }));
    collector_.SetAnswer(Answer::Accept);
    EXPECT_TRUE(Eventually([&] { return outbox.Count() == 0; }));
    OutboxSocialClient(outbox).SendAppEvent("late", 1, {});  // found at the next idle check
    sender.Wake();
    EXPECT_TRUE(Eventually([&] { return outbox.Count() == 0; }));
    sender.Close();
    // The refused attempts were recorded as well, so the same events appear in several bodies.
    // Grouping by id folds them into the 120 filled events plus the late one.
    EXPECT_EQ(EventsById(collector_.Bodies()).size(), ids.size() + 1);
}

TEST_F(Sender, ClosingWaitsABoundedTimeAndKeepsWhatWasNotDelivered) {
    AnalyticsOutbox outbox(Open(), clock_);
    Fill(outbox, 10);
    collector_.SetAnswer(Answer::Silent);
    SenderOptions options = Options();
    // Far longer than the closing time, so Close can meet its bound only by giving up on the
    // request in flight.
    options.requestTimeout = 20000ms;
    AnalyticsSender sender(outbox, options);
    // A recorded body shows that the request has reached the collector and is now waiting for an
    // answer that never comes.
    EXPECT_TRUE(Eventually([&] { return !collector_.Bodies().empty(); }));
    const auto started = std::chrono::steady_clock::now();
    sender.Close(200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    EXPECT_EQ(outbox.Count(), 10);
}

// The game is killed while the collector takes a batch: before it answers, or moments after.
// Whatever the moment, every event reaches the collector in the end, and a duplicate is the same
// event under the same id.
TEST_F(Sender, AKilledGameLosesNoEventAndDuplicatesKeepTheirIds) {
    const std::filesystem::path config = folder_ / "settings.toml";
    std::ofstream(config) << "[analytics]\ncollector = \"" << collector_.Address() << "\"\n";
    struct Case {
        bool afterAnswer;
        std::chrono::microseconds delay;
    };
    // The first case kills before the answer, when the child cannot know of any acceptance. The
    // others kill at growing delays after it, to land at different points around the child's
    // removal of the accepted batch.
    for (const Case& c : {Case{false, 0us}, Case{true, 0us}, Case{true, 300us}, Case{true, 3ms}}) {
        testing::TempFolder folder;
        const std::filesystem::path database = folder / "telvanor.db";
        std::set<std::string> ids;
        {
            AnalyticsOutbox outbox(std::make_shared<Database>(database), clock_);
            ids = Fill(outbox, 250);
        }
        std::atomic<pid_t> child{0};
        collector_.OnRequest([&, c](bool answered) {
            if (answered == c.afterAnswer) {
                std::this_thread::sleep_for(c.delay);
                ::kill(child.load(), SIGKILL);
            }
        });
        test::ChildProcess flush = test::ChildProcess::Run(
            {TELVANOR_BINARY, "analytics", "flush", "--config", config, "--database", database});
        ASSERT_TRUE(flush.Started());
        child = flush.Pid();
        const std::optional<int> status = flush.WaitFor(std::chrono::seconds(60));
        // The hook refers to locals of this pass and would also fire for the batches sent below
        // from this process, so it is removed once the child has ended.
        collector_.OnRequest({});
        ASSERT_TRUE(status) << "the flush was neither killed nor done after 60 s";
        // SIGKILL is 9, so the expected status is 137, following the shell convention for death by
        // signal. A flush that ran to completion would not have tested the interruption.
        EXPECT_EQ(*status, 128 + SIGKILL) << "the flush was not killed";

        AnalyticsOutbox outbox(std::make_shared<Database>(database), clock_);
        // At most 250 events remain, which is three batches; the limit of ten only stops a loop
        // that makes no progress.
        for (int n = 0; n < 10 && outbox.Count() > 0; ++n) {
            ASSERT_TRUE(SendOneBatch(outbox, Options()).accepted);
        }
        std::set<std::string> arrived;
        // Bodies from earlier cases are still in the collector, so the arrived ids can be a
        // superset. That is why each expected id is looked up instead of comparing the two sets.
        for (const auto& [id, event] : EventsById(collector_.Bodies())) {
            arrived.insert(id);
        }
        for (const std::string& id : ids) {
            EXPECT_TRUE(arrived.count(id))
                << "lost " << id << (c.afterAnswer ? " after" : " before");
        }
    }
}

// How many events each body the collector got held.
std::vector<int> BatchSizes(const std::vector<std::string>& bodies) {
    // Counts events per request without merging repeated ids, so retries of one batch each show up
    // with their full size.
    std::vector<int> sizes;
    for (const std::string& body : bodies) {
        int events = 0;
        for (std::size_t at = body.find("{\"id\":"); at != std::string::npos;
             at = body.find("{\"id\":", at + 1)) {
            ++events;
        }
        sizes.push_back(events);
    }
    return sizes;
}

TEST(EventIds, AreVersionFourUuidsThatNeverRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 100000; ++i) {
        const std::string id = NewEventId();
        ASSERT_EQ(id.size(), 36U);
        // In the 36-character form, index 14 holds the version digit and index 19 the variant,
        // whose two leading bits 10 allow only 8, 9, a or b.
        ASSERT_EQ(id[14], '4') << id;
        ASSERT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100000U);
    // Two outboxes made at the same moment (as two games seeded alike) share no ids.
    testing::TempFolder folder;
    // Both outboxes read the same frozen time, so their session ids can differ only through
    // something other than the clock.
    FixedWallClock clock{UtcTime{std::chrono::seconds(1700000000)}, {}};
    AnalyticsOutbox first(std::make_shared<Database>(folder / "a.db"), clock);
    AnalyticsOutbox second(std::make_shared<Database>(folder / "b.db"), clock);
    EXPECT_NE(first.Session(), second.Session());
}

TEST_F(Sender, RetriesTimeoutsAndBusyAnswersHalvesOn413AndSetsAsideWhatIsRefused) {
    AnalyticsOutbox outbox(Open(), clock_);
    Fill(outbox, 250);
    collector_.QueueReplies({{503, ""},
                             {429, "Retry-After: 1\r\n"},
                             {408, ""},
                             {413, ""},  // 100 too many: 50 go
                             {400, ""},  // these 50 never will
                             {200, ""}});
    SenderOptions options = Options();
    // The fixture's limit of 40 ms is far below the one second asked for by Retry-After, so it is
    // raised above that here.
    options.longestRetry = 2000ms;
    const auto started = std::chrono::steady_clock::now();
    AnalyticsSender sender(outbox, options);
    EXPECT_TRUE(Eventually([&] { return outbox.Count() == 0; }));
    sender.Close();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1000ms) << "Retry-After was honoured";
    // Four requests of 100 meet 503, 429, 408 and 413. The halved size then stays: one batch of 50
    // is refused with 400, and the other 200 events go in four batches of 50.
    EXPECT_EQ(BatchSizes(collector_.Bodies()),
              (std::vector<int>{100, 100, 100, 100, 50, 50, 50, 50, 50}));
    // Count() reached zero although 50 events were refused for good, so rejected events are kept
    // apart from those still waiting.
    EXPECT_EQ(outbox.RejectedCount(), 50);
    const std::vector<OutboxEvent> rejected = outbox.Rejected();
    ASSERT_EQ(rejected.size(), 50U);
    EXPECT_EQ(rejected.front().rejectedWith, 400);
    EXPECT_THAT(ToJson(rejected.front()), HasSubstr("\"rejected\":400"));
    EXPECT_EQ(rejected.front().name, "floor:0");  // the first half of the batch found too large
}

TEST_F(Sender, NewEventsWakeTheSenderAtMostOnceASecondOrAtOnceForAWholeBatch) {
    AnalyticsOutbox outbox(Open(), clock_);
    SenderOptions options = Options();
    options.idleCheck = 60000ms;  // only the appends wake it
    options.appendBatching = 300ms;
    auto sender = std::make_unique<AnalyticsSender>(outbox, options);
    // Gives the background sender time to find the outbox empty and go idle, so that the appends
    // are what wakes it.
    std::this_thread::sleep_for(50ms);
    OutboxAnalyticsClient analytics(outbox);
    for (int i = 0; i < 5; ++i) {
        analytics.SendDesignEvent("a", i);
    }
    EXPECT_TRUE(Eventually([&] { return outbox.Count() == 0; }));
    EXPECT_EQ(BatchSizes(collector_.Bodies()), std::vector<int>{5}) << "five appends, one request";

    sender->Close();

    // A whole batch goes at once, not after the batching time.
    options.appendBatching = 60000ms;
    // With idle check and batching time both at a minute, delivery within five seconds can come
    // only from the outbox reaching a full batch of 100.
    AnalyticsSender slow(outbox, options);
    std::this_thread::sleep_for(100ms);
    const auto sent = std::chrono::steady_clock::now();
    Fill(outbox, 100);
    EXPECT_TRUE(Eventually([&] { return outbox.Count() == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5000ms);

    // Closing sends what waits.
    analytics.SendDesignEvent("last", 1);
    // A single event is far from a full batch and both timers are a minute long, so only the final
    // send in Close can empty the outbox here.
    slow.Close();
    EXPECT_EQ(outbox.Count(), 0) << "the last session's events wait for the next launch";
}

}  // namespace
}  // namespace telvanor
