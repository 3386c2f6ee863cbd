/*
 * Checks how a web page's game keeps preferences and analytics events in a key-value store, and
 * how those events reach a collector. An in-memory store stands for the browser's; opening a
 * second preference store or outbox over it plays the part of the next visit, and it can be told
 * to refuse writes. Events go from Record into the outbox, from there in batches through the
 * sender to a held transport, and leave the outbox only by the answer the test gives. Time is
 * passed in through Tick and a fixed clock, so no test sleeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "web/key_value_store.h"
#include "web/web_outbox.h"
#include "web/web_preference_store.h"
#include "web/web_sender.h"

namespace telvanor {
namespace {

TEST(WebPreferenceStoreTest, KeepsEveryWriteInStorageAndReadsItBackInTheNextVisit) {
    MemoryKeyValueStore storage;
    {
        WebPreferenceStore store(storage, nullptr);
        store.SetInt("currentFloor", 12);
        store.SetInt("sound", 0);
        store.SetInt("12startTime", -5);
    }
    EXPECT_EQ(storage.Get("telvanor.pref.currentFloor"), "12");
    storage.Set("telvanor.pref.haptic", "not a number");  // edited by hand
    storage.Set("telvanor.pref.big", "99999999999");      // past 32 bits
    storage.Set("elsewhere.currentFloor", "3");           // another page's key
    WebPreferenceStore again(storage, nullptr);
    EXPECT_EQ(again.GetInt("currentFloor"), 12);
    EXPECT_EQ(again.GetInt("sound"), 0);
    // A stored 0 must still count as present; GetInt alone could not tell it from a key that was
    // never written.
    EXPECT_TRUE(again.HasKey("sound"));
    EXPECT_EQ(again.GetInt("12startTime"), -5);
    EXPECT_FALSE(again.HasKey("haptic"));
    EXPECT_FALSE(again.HasKey("big"));
    // Three keys were written through the store. The two values that do not parse as 32-bit
    // integers and the key without the telvanor.pref. prefix are left out, not read as 0.
    EXPECT_EQ(again.Values().size(), 3u);
}

TEST(WebPreferenceStoreTest, ARefusedWriteIsSaidOnceAndTheGameGoesOnInMemory) {
    MemoryKeyValueStore storage;
    // One write goes through and later ones are refused: currentFloor = 1 is stored, currentFloor
    // = 2 brings the message, and sound = 0 fails without a second one.
    storage.RefuseWritesAfter(1, "QuotaExceededError: full");
    std::vector<std::string> said;
    WebPreferenceStore store(storage, [&](const std::string& reason) { said.push_back(reason); });
    store.SetInt("currentFloor", 1);
    store.SetInt("currentFloor", 2);
    store.SetInt("sound", 0);
    EXPECT_EQ(said, std::vector<std::string>{"QuotaExceededError: full"});
    EXPECT_FALSE(store.Saving());
    EXPECT_EQ(store.GetInt("currentFloor"), 2);
    EXPECT_EQ(store.GetInt("sound"), 0);
    EXPECT_EQ(storage.Get("telvanor.pref.currentFloor"), "1");  // the last value kept
}

TEST(WebPreferenceStoreTest, ABatchIsKeptWholeOrNotAtAll) {
    MemoryKeyValueStore storage;
    storage.Set("telvanor.pref.currentFloor", "7");
    // Only the last key of the batch is refused, so the two before it could have gone in. Storage
    // must still show currentFloor at 7, not 8, and no 7finished at all.
    storage.RefuseWritesOf("telvanor.pref.8startTime", "QuotaExceededError: full");
    std::vector<std::string> said;
    WebPreferenceStore store(storage, [&](const std::string& reason) { said.push_back(reason); });
    const std::vector<PreferenceWrite> finish = {
        {"7finished", 1}, {"currentFloor", 8}, {"8startTime", 100}};
    store.SetInts(finish);
    EXPECT_EQ(said, std::vector<std::string>{"QuotaExceededError: full"});
    EXPECT_EQ(storage.Get("telvanor.pref.currentFloor"), "7");
    EXPECT_EQ(storage.Get("telvanor.pref.7finished"), std::nullopt);
    EXPECT_EQ(storage.Get("telvanor.pref.8startTime"), std::nullopt);
    EXPECT_EQ(store.GetInt("currentFloor"), 8);  // the game plays on in memory
}

// The quotes inside the parameter make the JSON escaping visible, and 1.5 shows that a fraction
// survives. Callers rely on the name alone to tell events apart.
ServiceCall Design(std::string name) {
    return {Service::Analytics, "design", std::move(name), 1.5, {{"k", "v \"q\""}}};
}

TEST(WebOutboxTest, EventsWaitInOrderWithIdsAndAreDroppedPastTheCapAndCounted) {
    MemoryKeyValueStore storage;
    // The clock is set in seconds and the event's time is written in microseconds, hence the six
    // further zeros in the JSON expected below.
    FixedWallClock clock(UtcTime{std::chrono::seconds{1709294400}}, std::chrono::hours{0});
    {
        WebOutbox outbox(storage, clock, 3);
        for (int i = 0; i < 5; ++i) {
            outbox.Record(Design("e" + std::to_string(i)));
        }
        // With a cap of 3, e0 and e1 make room for e3 and e4, which leaves e2, e3 and e4. The
        // dropped count is stored too, as the next visit reads 2 again.
        EXPECT_EQ(outbox.Count(), 3);
        EXPECT_EQ(outbox.Dropped(), 2);
    }
    WebOutbox again(storage, clock, 3);  // the next visit
    const std::vector<WebOutboxEvent> events = again.Oldest(10);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].json.find("\"name\":\"e2\""), std::string::npos) << events[0].json;
    EXPECT_NE(events[2].json.find("\"name\":\"e4\""), std::string::npos);
    EXPECT_NE(events[0].json.find("\"params\":{\"k\":\"v \\\"q\\\"\"}"), std::string::npos)
        << events[0].json;
    EXPECT_NE(events[0].json.find("\"value\":1.5"), std::string::npos);
    EXPECT_NE(events[0].json.find("\"time\":1709294400000000}"), std::string::npos);
    EXPECT_NE(events[0].json.find("\"service\":\"analytics\",\"kind\":\"design\""),
              std::string::npos);
    EXPECT_EQ(again.Dropped(), 2);
    // Version-4 ids, one of their own per event.
    const auto id = [](const std::string& json) { return json.substr(7, 36); };
    // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen, which is where a UUID carries
    // its version.
    EXPECT_EQ(id(events[0].json)[14], '4');
    EXPECT_NE(id(events[0].json), id(events[1].json));
}

TEST(WebOutboxTest, TheDeveloperKeyNeverReachesStorage) {
    MemoryKeyValueStore storage;
    FixedWallClock clock;
    WebOutbox outbox(storage, clock);
    outbox.Record({Service::Attribution, "developerKey", "abcdefghijklmnopqrstuv", {}, {}});
    // Looks through every stored value, not just the event's, for the key's first ten letters, so
    // a partly copied key is caught as well.
    for (const auto& [key, value] : storage.Values()) {
        EXPECT_EQ(value.find("abcdefghij"), std::string::npos) << key;
    }
    EXPECT_NE(outbox.Oldest(1).at(0).json.find("<key of 22 characters>"), std::string::npos);
}

TEST(WebOutboxTest, ARefusedAppendIsCountedAndTheGameGoesOn) {
    MemoryKeyValueStore storage;
    FixedWallClock clock;
    WebOutbox outbox(storage, clock);
    // Set after the outbox is built, so the refusal meets the append itself. Unlike a preference,
    // the refused event is not kept in memory: Count stays 0.
    storage.RefuseWritesAfter(0, "full");
    outbox.Record(Design("lost"));
    EXPECT_EQ(outbox.AppendFailures(), 1);
    EXPECT_EQ(outbox.Count(), 0);
}

TEST(WebOutboxTest, CountersAreTakenToTheNearestOnesTheOutboxWrites) {
    constexpr std::int64_t MAX = MAX_OUTBOX_SEQ;
    struct Case {
        const char* what;
        std::int64_t first;
        std::int64_t next;
        std::vector<std::int64_t> seqs;
        OutboxCounters valid;
    };
    // With no events, next stands and first is brought up to it. With events, next becomes the
    // newest plus 1, and first the oldest, but no further back than the cap allows. For 0, 5 and
    // 100000000000 with a cap of 10, next is 100000000001 and first is that less 10, which leaves
    // 0 and 5 outside.
    const Case cases[] = {
        {"empty, as written", 7, 7, {}, {7, 7}},
        {"empty, next far ahead", 0, 100000000000, {}, {100000000000, 100000000000}},
        {"empty, at the largest", MAX, MAX, {}, {MAX, MAX}},
        {"as written", 3, 6, {3, 4, 5}, {3, 6}},
        {"sent from the front and the back", 3, 9, {5, 6}, {5, 7}},
        {"next far ahead", 0, 100000000000, {0, 1}, {0, 2}},
        {"next behind the newest", 0, 1, {0, 1, 2}, {0, 3}},
        {"next at 0", 0, 0, {4}, {4, 5}},
        {"first past the oldest", MAX, 3, {0, 1, 2}, {0, 3}},
        {"events further apart than the cap",
         0,
         0,
         {0, 5, 100000000000},
         {100000000000 - 9, 100000000001}},
        {"the newest at the largest", 0, MAX, {MAX}, {MAX, MAX + 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidOutboxCounters(c.first, c.next, c.seqs, 10), c.valid) << c.what;
    }
}

// Counters edited by hand: the page loads at once, goes on from the events it holds, and
// keeps counters it can load from again.
TEST(WebOutboxTest, AnOutboxWithCountersFarAheadLoadsAtOnceAndSendsWhatWaits) {
    MemoryKeyValueStore storage;
    FixedWallClock clock;
    {
        WebOutbox outbox(storage, clock);
        outbox.Record(Design("kept"));
    }
    storage.Set("telvanor.outbox.next", "100000000000");
    // Too large for 64 bits, so this counter cannot even be read as a number; the one for next
    // can, but lies far past the only event.
    storage.Set("telvanor.outbox.first", "99999999999999999999");
    storage.Set("telvanor.outbox.dropped", "-4");
    WebOutbox outbox(storage, clock);
    ASSERT_EQ(outbox.Count(), 1);
    EXPECT_NE(outbox.Oldest(10).at(0).json.find("\"name\":\"kept\""), std::string::npos);
    EXPECT_EQ(outbox.Dropped(), 0);
    // The repaired pair is back in storage before anything new is recorded: event 0 is the only
    // one held, so first is 0 and next is 1.
    EXPECT_EQ(storage.Get("telvanor.outbox.first"), "0");
    EXPECT_EQ(storage.Get("telvanor.outbox.next"), "1");
    outbox.Record(Design("new"));
    EXPECT_EQ(WebOutbox(storage, clock).Count(), 2);

    // Past the cap the oldest are dropped and counted, as a record past it does.
    storage.Set("telvanor.outbox.event.50", storage.Get("telvanor.outbox.event.0").value());
    // The cap counts sequence numbers, not events. Events 0, 1 and 50 are three, yet with 50 the
    // newest, next is 51 and first is 51 - 3 = 48, so 0 and 1 are dropped.
    WebOutbox capped(storage, clock, 3);
    EXPECT_EQ(capped.Count(), 1);
    EXPECT_EQ(capped.Dropped(), 2);
    EXPECT_EQ(storage.Get("telvanor.outbox.event.0"), std::nullopt);
}

// A transport that keeps the posts for the test to answer.
class HeldTransport final : public BatchTransport {
  public:
    struct Post {
        std::string body;
        bool keepAlive;
        // The test calls this with an HTTP status, or with 0 for no answer. Until then the
        // sender's batch stays in flight.
        std::function<void(int)> done;
    };
    void Post(const std::string& /*address*/, const std::string& body, bool keepAlive,
              std::function<void(int status)> done) override {
        // Answered posts are not removed, so an index into posts is the order of sending
        // throughout a test.
        posts.push_back({body, keepAlive, std::move(done)});
    }
    bool Beacon(const std::string& /*address*/, const std::string& body) override {
        beacons.push_back(body);
        return true;
    }
    // The method Post hides the nested type of the same name, so the type has to be written as
    // struct Post here.
    std::vector<struct Post> posts;
    std::vector<std::string> beacons;
};

// An outbox of `events` design events in the page's storage, and its sender over a held
// transport.
struct Sending {
    // The members below are initialised before this body runs, so the outbox is ready to record,
    // and the sender already exists when the events come in.
    explicit Sending(int events) {
        for (int i = 0; i < events; ++i) {
            outbox.Record(Design("e" + std::to_string(i)));
        }
    }
    // Members are built in the order they are declared: the outbox needs the storage and clock,
    // and the sender needs the outbox and transport. Keep that order.
    MemoryKeyValueStore storage;
    FixedWallClock clock;
    WebOutbox outbox{storage, clock};
    HeldTransport transport;
    // The held transport ignores the address, but it must not be empty: a sender without one posts
    // nothing.
    WebSender sender{outbox, transport, "http://127.0.0.1:9/collect"};
};

TEST(WebSenderTest, DeletesOnlyWhatTheCollectorAcceptedAndBacksOffAfterFailures) {
    Sending page(150);
    WebOutbox& outbox = page.outbox;
    HeldTransport& transport = page.transport;
    WebSender& sender = page.sender;
    sender.Tick(0.0);
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.posts[0].body.rfind("{\"events\":[{", 0), 0u);
    EXPECT_TRUE(transport.posts[0].keepAlive);
    sender.Tick(0.1);  // one batch in flight at a time
    EXPECT_EQ(transport.posts.size(), 1u);

    // The answer comes at 0.1 (the last tick): the wait of a first failure, 1 s less up to
    // half of it, counts from there.
    transport.posts[0].done(503);
    EXPECT_EQ(outbox.Count(), 150);
    EXPECT_EQ(sender.FailuresInARow(), 1);
    EXPECT_GE(sender.NextAttempt(), 0.1 + 0.5);
    EXPECT_LE(sender.NextAttempt(), 0.1 + 1.0);
    transport.posts[0].done = nullptr;
    // The retry falls between 0.6 and 1.1, so 0.5 is too early and 1.1 late enough whatever is
    // taken off the wait.
    sender.Tick(0.5);
    EXPECT_EQ(transport.posts.size(), 1u);
    sender.Tick(1.1);
    ASSERT_EQ(transport.posts.size(), 2u);
    EXPECT_EQ(transport.posts[1].body, transport.posts[0].body);  // the same ids again
    transport.posts[1].done(0);                                   // no answer
    EXPECT_EQ(sender.FailuresInARow(), 2);
    // The second failure doubles the wait to 2 s, again less up to half, counted from the tick at
    // 1.1.
    EXPECT_GE(sender.NextAttempt(), 1.1 + 1.0);
    EXPECT_LE(sender.NextAttempt(), 1.1 + 2.0);

    sender.Tick(10.0);
    transport.posts[2].done(200);
    // A batch holds up to 100 events, so 150 leaves 50. Success also clears the failures, and the
    // rest goes at the next tick without a wait.
    EXPECT_EQ(outbox.Count(), 50);
    EXPECT_EQ(sender.FailuresInARow(), 0);
    sender.Tick(10.1);
    transport.posts[3].done(204);
    EXPECT_EQ(outbox.Count(), 0);
    sender.Tick(10.2);  // nothing waits: it looks again later
    EXPECT_EQ(transport.posts.size(), 4u);
    EXPECT_DOUBLE_EQ(sender.NextAttempt(), 10.2 + WebSender::IDLE_LOOK);
    outbox.Record(Design("new"));
    // Without this the new event would wait for the idle look set at 10.2; Wake lets the very next
    // tick send it.
    sender.Wake();
    sender.Tick(10.3);
    EXPECT_EQ(transport.posts.size(), 5u);
}

// A collector that answers 400, 404 or 413 must not be asked again and again for the same
// events (the page used to retry every answer that was not 2xx).
TEST(WebSenderTest, ARefusalSetsTheBatchAsideAndA413HalvesTheBatches) {
    Sending page(130);
    WebOutbox& outbox = page.outbox;
    HeldTransport& transport = page.transport;
    WebSender& sender = page.sender;
    auto eventsIn = [](const std::string& body) {
        // The body's own closing brace is one more, which the integer division drops: 50 events
        // give 101 braces, and 101 / 2 is 50.
        return std::count(body.begin(), body.end(), '}') / 2;  // each event has two braces
    };
    sender.Tick(0.0);
    transport.posts[0].done(413);  // too large: half as many, at once, no failure counted
    EXPECT_EQ(sender.BatchSize(), 50u);
    EXPECT_EQ(sender.FailuresInARow(), 0);
    EXPECT_EQ(outbox.Count(), 130);
    sender.Tick(0.1);
    ASSERT_EQ(transport.posts.size(), 2u);
    EXPECT_EQ(eventsIn(transport.posts[1].body), 50);
    transport.posts[1].done(400);  // refused for good: set aside, the next go at once
    EXPECT_EQ(outbox.Count(), 80);
    EXPECT_EQ(outbox.Rejected(), 50);
    sender.Tick(0.2);
    transport.posts[2].done(404);
    EXPECT_EQ(outbox.Count(), 30);
    EXPECT_EQ(outbox.Rejected(), 100);
    EXPECT_EQ(sender.FailuresInARow(), 0);
    sender.Tick(0.3);
    // Of 130 events, two refused batches of 50 are gone, so this post holds the last 30. Unlike
    // 400 and 404, a 429 counts as a failure and starts the back-off.
    transport.posts[3].done(429);  // busy: kept, tried again later
    EXPECT_EQ(outbox.Count(), 30);
    EXPECT_EQ(sender.FailuresInARow(), 1);
    EXPECT_GE(sender.NextAttempt(), 0.3 + 0.5);

    // A single event too large for the collector is set aside too.
    Sending one(1);
    // A batch of one cannot be halved; keeping it would block the outbox with the same refusal.
    one.sender.Tick(0.0);
    one.transport.posts.back().done(413);
    EXPECT_EQ(one.outbox.Count(), 0);
    EXPECT_EQ(one.outbox.Rejected(), 1);
}

TEST(WebSenderTest, AsThePageGoesTheOldestLeaveAsABeaconAndStay) {
    MemoryKeyValueStore storage;
    FixedWallClock clock;
    WebOutbox outbox(storage, clock);
    HeldTransport transport;
    WebSender sender(outbox, transport, "https://collector.example/v1/events");
    for (int i = 0; i < 1000; ++i) {
        // The names alone come to 1000 x 200 = 200,000 bytes, while the beacon has to stay within
        // KEEP_ALIVE_BYTES.
        outbox.Record(Design(std::string(200, 'x')));
    }
    sender.PageHidden();
    ASSERT_EQ(transport.beacons.size(), 1u);
    EXPECT_LE(transport.beacons[0].size(), WebSender::KEEP_ALIVE_BYTES);
    // A beacon brings no answer back, so nothing shows that the collector took the events and none
    // may be deleted.
    EXPECT_EQ(outbox.Count(), 1000);

    WebSender silent(outbox, transport, "");  // no collector: the events wait
    silent.Tick(0.0);
    silent.PageHidden();
    EXPECT_TRUE(transport.posts.empty());
    // The one beacon is still the first sender's; the silent one added none.
    EXPECT_EQ(transport.beacons.size(), 1u);
}

}  // namespace
}  // namespace telvanor
