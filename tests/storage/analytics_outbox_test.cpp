/*
 * Runs the outbox against a real database file in a temporary folder: calls made on the analytics,
 * social and attribution clients must come back from Oldest as stored events, oldest first. Every
 * outbox opened on the file gets a session id of its own, while the events and the count of
 * dropped ones stay in the file from run to run. The tests that reopen the file let the first
 * outbox go out of scope before they call Open again, because a Database holds its file alone. The
 * clock is fixed, so stored times can be compared exactly.
 */
#include "storage/analytics_outbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analytics/service_clients.h"
#include "storage/sqlite_preference_store.h"
#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Its 22 characters are the number the masked event name has to give.
constexpr const char* KEY = "AbCdEfGhIjKlMnOpQrStUv";

// gtest builds a new fixture for each test, so no test sees another's events.
class Outbox : public ::testing::Test {
  protected:
    // Makes a new connection on each call. Calling it again while an earlier database is alive
    // would be refused as in use.
    std::shared_ptr<Database> Open() { return std::make_shared<Database>(folder_ / "telvanor.db"); }
    testing::TempFolder folder_;
    FixedWallClock clock_{UtcTime{std::chrono::seconds(1700000000)}, {}};
};

TEST_F(Outbox, TheThreeClientsCallsBecomeEventsWithEveryField) {
    auto database = Open();
    AnalyticsOutbox outbox(database, clock_);
    OutboxAnalyticsClient analytics(outbox);
    OutboxSocialClient social(outbox);
    analytics.SendDesignEvent("app:appStart", 1700000000.0);
    analytics.SendProgressionEvent(ProgressionStatus::Complete, {"floor12"}, 3);
    // The quotes in the value are there to test the escaping: they must come out as \" in the
    // stored JSON.
    social.SendAppEvent("fb_mobile_level_achieved", 0, {{"fb_level", "floor \"12\""}});

    const std::vector<OutboxEvent> events = outbox.Oldest(10);
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].service, "analytics");
    EXPECT_EQ(events[0].kind, "design");
    EXPECT_EQ(events[0].name, "app:appStart");
    EXPECT_EQ(events[0].value, 1700000000.0);
    EXPECT_EQ(events[0].paramsJson, "{}");
    EXPECT_EQ(events[0].timeMicroseconds, 1700000000LL * 1000000);
    EXPECT_EQ(events[1].paramsJson, R"({"status":"Complete"})");
    EXPECT_EQ(events[1].value, 3.0);
    EXPECT_EQ(events[2].service, "social");
    EXPECT_EQ(ToJson(events[2]), "{\"id\":\"" + events[2].id + "\",\"session\":\"" +
                                     outbox.Session() +
                                     "\",\"service\":\"social\",\"kind\":\"appEvent\","
                                     "\"name\":\"fb_mobile_level_achieved\",\"value\":0,"
                                     "\"params\":{\"fb_level\":\"floor \\\"12\\\"\"},"
                                     "\"time\":1700000000000000}");
    // A set drops duplicates, so three entries at the end mean three different ids.
    std::set<std::string> ids;
    for (const OutboxEvent& event : events) {
        ids.insert(event.id);
        EXPECT_EQ(event.session, outbox.Session());
        EXPECT_EQ(event.id.size(), 36U);
    }
    EXPECT_EQ(ids.size(), 3U);
    EXPECT_LT(events[0].seq, events[1].seq);
}

TEST_F(Outbox, TheDeveloperKeyNeverReachesTheFile) {
    {
        AnalyticsOutbox outbox(Open(), clock_);
        OutboxAttributionClient attribution(outbox);
        attribution.SetDeveloperKey(KEY);
        attribution.Start(KEY, "Logger");
        const std::vector<OutboxEvent> events = outbox.Oldest(10);
        ASSERT_EQ(events.size(), 2U);
        EXPECT_EQ(events[0].name, "<key of 22 characters>");
        EXPECT_EQ(events[1].name, "<key of 22 characters>");
        EXPECT_EQ(events[1].paramsJson, R"({"callbackObject":"Logger"})");
    }
    // Read after the scope above has closed the database, and over every file in the folder, so a
    // key left in a side file would be found too.
    for (const auto& [file, bytes] : testing::Snapshot(folder_.Path())) {
        EXPECT_THAT(bytes, Not(HasSubstr(KEY))) << file;
    }
}

TEST_F(Outbox, EventsOutliveTheGameAndANewRunHasANewSession) {
    std::string firstSession;
    {
        AnalyticsOutbox outbox(Open(), clock_);
        OutboxAnalyticsClient(outbox).SetCustomId("p1");
        firstSession = outbox.Session();
    }
    AnalyticsOutbox outbox(Open(), clock_);
    EXPECT_EQ(outbox.Count(), 1);
    EXPECT_NE(outbox.Session(), firstSession);
    EXPECT_EQ(outbox.Oldest(5).at(0).session, firstSession);
}

TEST_F(Outbox, PastTheCapTheOldestGoAndAreCounted) {
    {
        // With a cap of 5, the twelve events e0 to e11 push out 12 - 5 = 7, which leaves e7 to
        // e11.
        AnalyticsOutbox outbox(Open(), clock_, 5);
        OutboxAnalyticsClient analytics(outbox);
        for (int i = 0; i < 12; ++i) {
            analytics.SendDesignEvent("e" + std::to_string(i), std::nullopt);
        }
        EXPECT_EQ(outbox.Count(), 5);
        EXPECT_EQ(outbox.Dropped(), 7);
    }
    // A new outbox on the same file must find the same five events and the dropped count of 7, so
    // neither may live only in memory.
    AnalyticsOutbox outbox(Open(), clock_, 5);
    const std::vector<OutboxEvent> events = outbox.Oldest(100);
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events.front().name, "e7");
    EXPECT_EQ(events.back().name, "e11");
    EXPECT_FALSE(events.front().value);
    EXPECT_EQ(outbox.Dropped(), 7);
}

TEST_F(Outbox, RemoveDeletesOnlyTheGivenIds) {
    AnalyticsOutbox outbox(Open(), clock_);
    OutboxAnalyticsClient analytics(outbox);
    for (int i = 0; i < 4; ++i) {
        analytics.SendDesignEvent("e" + std::to_string(i), i);
    }
    std::vector<OutboxEvent> events = outbox.Oldest(4);
    // Two real ids, those of e1 and e3, among one that matches nothing and one that holds SQL
    // text. The last two must delete nothing and must not stop the real ones.
    const std::vector<std::string> ids = {events[1].id, events[3].id, "no-such-id",
                                          "'); DROP TABLE outbox_event; --"};
    outbox.Remove(ids);
    events = outbox.Oldest(10);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].name, "e0");
    EXPECT_EQ(events[1].name, "e2");
    EXPECT_EQ(outbox.Count(), 2);
}

// The outbox shares the file with the preferences and leaves them alone.
TEST_F(Outbox, SharesTheDatabaseWithThePreferences) {
    // Both stores share this one connection, since a second Database on the file would be refused.
    auto database = Open();
    SqlitePreferenceStore preferences(database);
    AnalyticsOutbox outbox(database, clock_);
    preferences.SetInt("level", 12);
    OutboxAnalyticsClient(outbox).SetCustomId("p1");
    preferences.SetInt("level", 13);
    EXPECT_EQ(outbox.Count(), 1);
    EXPECT_EQ(preferences.GetInt("level"), 13);
}

}  // namespace
}  // namespace telvanor
