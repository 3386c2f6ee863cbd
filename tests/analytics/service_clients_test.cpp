/*
 * Checks that the three service clients turn their calls into entries of one shared log. Each test
 * drives the clients of a RecordingServices, then reads the log either as text through Lines or as
 * ServiceCall values through Calls and CallsTo. The text form pins the service, kind, name, value
 * and params, while the structured form shows what the text hides, such as the unmasked key.
 */
#include "analytics/service_clients.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace telvanor {
namespace {

// The calls of a scene start and of sending the cleaner to floor 12, made across the three
// clients as the game makes them: one log holds them in the order they were made.
TEST(RecordingServices, KeepsTheOrderOfCallsAcrossTheThreeClients) {
    // The log belongs to this object, so each test starts with an empty one by making its own.
    RecordingServices services;
    services.attribution.SetDeveloperKey("devKey");
    services.attribution.SetAppId("app.id");
    services.attribution.Start("devKey", "AttributionCallbacks");
    services.analytics.Initialize();
    // The second Initialize is deliberate: the expected lines hold it twice, so the log must not
    // merge equal calls.
    services.analytics.Initialize();
    services.social.Initialize();
    services.analytics.SendDesignEvent("app:version:12", 1);
    services.analytics.SendDesignEvent("app:appStart", 1'709'294'400);
    // The empty last argument means no value, so the expected line has no "= " part. The status
    // goes into the params instead.
    services.analytics.SendProgressionEvent(ProgressionStatus::Start, {"floor12"}, {});
    services.social.SendAppEvent("fb_mobile_level_achieved", 0, {{"fb_level", "floor12"}});
    services.attribution.SendRichEvent("af_level_achieved", {{"levelCompleted", "12"}});

    // Comparing the whole vector checks order and count as well as text, so an extra or missing
    // call fails too. A value of 0 is still printed, as the social event shows.
    EXPECT_EQ(services.log.Lines(),
              (std::vector<std::string>{
                  "attribution developerKey <key of 6 characters>",
                  "attribution appId app.id",
                  "attribution start <key of 6 characters> {callbackObject=AttributionCallbacks}",
                  "analytics initialize",
                  "analytics initialize",
                  "social initialize",
                  "analytics design app:version:12 = 1",
                  "analytics design app:appStart = 1709294400",
                  "analytics progression floor12 {status=Start}",
                  "social appEvent fb_mobile_level_achieved = 0 {fb_level=floor12}",
                  "attribution richEvent af_level_achieved {levelCompleted=12}",
              }));

    // The developer key is kept for comparisons but never printed.
    EXPECT_EQ(services.log.Calls()[0].name, "devKey");
    // Start carries the key as its name too, so masking has to cover both kinds of call.
    EXPECT_EQ(services.log.Calls()[2].name, "devKey");

    // The filter keeps the order of the log: Initialize comes first, which puts the app event at
    // index 1.
    const auto social = services.log.CallsTo(Service::Social);
    ASSERT_EQ(social.size(), 2u);
    EXPECT_EQ(social[1], (ServiceCall{Service::Social,
                                      "appEvent",
                                      "fb_mobile_level_achieved",
                                      0,
                                      {{"fb_level", "floor12"}}}));
}

// One operation and the single line it must leave in the log. The line also labels the case when
// it fails.
struct OperationCase {
    const char* line;
    std::function<void(RecordingServices&)> call;
};

// The recorded form of the operations no start-up or floor call above shows; tests of the
// logger compare against these lines.
TEST(RecordingServices, RecordsEveryOperationWithAllItsArguments) {
    // Params are expected in key order, not argument order: the business event is given its
    // currency first and its cart type last, yet cartType leads the line.
    const OperationCase cases[] = {
        {"analytics design click:screenHome:buttonPlay",
         [](auto& s) { s.analytics.SendDesignEvent("click:screenHome:buttonPlay", {}); }},
        {"analytics design gameplayTime:floor0 = 0.5",
         [](auto& s) { s.analytics.SendDesignEvent("gameplayTime:floor0", 0.5); }},
        {"analytics progression floor12 = 300 {status=Complete}",
         [](auto& s) {
             s.analytics.SendProgressionEvent(ProgressionStatus::Complete, {"floor12"}, 300);
         }},
        {"analytics progression building2 = -1 {progression02=floor5, progression03=try1, "
         "status=Fail}",
         [](auto& s) {
             // The first name becomes the event's name, and the second and third become
             // progression02 and progression03. The value -1 is kept as an ordinary number.
             s.analytics.SendProgressionEvent(ProgressionStatus::Fail,
                                              {"building2", "floor5", "try1"}, -1);
         }},
        {"analytics business pack1 = 99 {cartType=shop, currency=USD, itemType=coins}",
         [](auto& s) { s.analytics.SendBusinessEvent("USD", 99, "coins", "pack1", "shop"); }},
        {"analytics resource hint = 2.5 {currency=gems, flow=sink, itemType=boost}",
         [](auto& s) {
             s.analytics.SendResourceEvent(ResourceFlow::Sink, "gems", 2.5, "boost", "hint");
         }},
        {"analytics customId player-7", [](auto& s) { s.analytics.SetCustomId("player-7"); }},
        {"analytics socialId 1234", [](auto& s) { s.analytics.SetSocialId("1234"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // New services for each row keep earlier calls out of the log, so the comparison below
        // also proves that one operation records exactly one call.
        RecordingServices services;
        c.call(services);
        EXPECT_EQ(services.log.Lines(), std::vector<std::string>{c.line});
    }
}

// A design event without a value and one with the value 0 are different calls.
TEST(RecordingServices, TellsAMissingValueFromZero) {
    // Empty braces give a missing value, whereas 0 is a value like any other. Were the two stored
    // alike, the calls would compare equal.
    RecordingServices services;
    services.analytics.SendDesignEvent("app:appStart", {});
    services.analytics.SendDesignEvent("app:appStart", 0);
    // Asserted rather than expected, because the indexing below needs both entries to exist.
    ASSERT_EQ(services.log.Calls().size(), 2u);
    EXPECT_NE(services.log.Calls()[0], services.log.Calls()[1]);
}

// Tries both sides of the allowed range, no names and four; the tests above cover one and three.
TEST(RecordingServices, RefusesAProgressionWithoutOneToThreeNames) {
    RecordingServices services;
    EXPECT_THROW(services.analytics.SendProgressionEvent(ProgressionStatus::Start, {}, {}),
                 std::invalid_argument);
    EXPECT_THROW(
        services.analytics.SendProgressionEvent(ProgressionStatus::Start, {"a", "b", "c", "d"}, {}),
        std::invalid_argument);
    // The check must come before the recording: a refused call leaves no entry behind.
    EXPECT_TRUE(services.log.Calls().empty());
}

}  // namespace
}  // namespace telvanor
