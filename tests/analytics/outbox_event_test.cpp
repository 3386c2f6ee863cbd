/*
 * Checks how a recorded service call becomes the event the collector receives: the random id, the
 * masking of the developer key and the exact JSON text. EventOfCall builds the event from a call,
 * a session and a time, and ToJson writes it out.
 */
#include "analytics/outbox_event.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>
#include <string>

namespace telvanor {
namespace {

TEST(OutboxEvent, IdsAreVersionFourUuidsFromTheSystemsRandomSource) {
    // The fixed 4 is the UUID's version digit, and [89ab] holds its variant bits.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> ids;
    for (int i = 0; i < 10000; ++i) {
        const std::string id = NewEventId();
        ASSERT_TRUE(std::regex_match(id, uuid)) << id;
        ids.insert(id);
    }
    // A set drops duplicates, so a repeated id would make it smaller than the number drawn.
    EXPECT_EQ(ids.size(), 10000u);
}

TEST(OutboxEvent, ACallBecomesAnEventWithItsKeyMaskedAndItsJsonAsTheCollectorGetsIt) {
    struct Case {
        const char* what;
        ServiceCall call;
        std::string name;
        // The id differs on each run, so the table leaves out the start of the object and the
        // check below builds it from the event itself.
        std::string json;  // from "service" on
    };
    // The rows also pin the number and null forms: 1700000000.0 is written as 1.7e+09, while both
    // a missing value and infinity become null.
    const Case cases[] = {
        {"a design event",
         {Service::Analytics, "design", "app:appStart", 1700000000.0, {}},
         "app:appStart",
         R"("service":"analytics","kind":"design","name":"app:appStart","value":1.7e+09,)"
         R"("params":{},"time":5})"},
        {"the developer key",
         {Service::Attribution, "developerKey", "AbCdEfGhIjKlMnOpQrStUv", std::nullopt, {}},
         "<key of 22 characters>",
         R"("service":"attribution","kind":"developerKey","name":"<key of 22 characters>",)"
         R"("value":null,"params":{},"time":5})"},
        {"params and a value JSON cannot hold",
         {Service::Social,
          "appEvent",
          "fb \"level\"",
          std::numeric_limits<double>::infinity(),
          {{"fb_level", "floor12"}}},
         "fb \"level\"",
         R"("service":"social","kind":"appEvent","name":"fb \"level\"","value":null,)"
         R"("params":{"fb_level":"floor12"},"time":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutboxEvent event = EventOfCall(c.call, "run", 5);
        EXPECT_EQ(event.name, c.name);
        EXPECT_EQ(ToJson(event), "{\"id\":\"" + event.id + "\",\"session\":\"run\"," + c.json);
    }
}

}  // namespace
}  // namespace telvanor
