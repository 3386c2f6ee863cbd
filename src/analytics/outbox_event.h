#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analytics/service_call.h"

namespace telvanor {

// One event of an outbox as it is kept and sent, in the window and in the page alike: a call to
// one of the three service clients, with the moment it was made, an id of its own that stays
// the same on every retry (so the collector can drop duplicates) and the id of the run that
// made it.
struct OutboxEvent {
    std::int64_t seq = 0;  // order in the outbox, oldest lowest
    std::string id;
    std::string session;
    std::string service;  // "analytics", "attribution", "social"
    std::string kind;     // the ServiceCall's operation
    std::string name;
    std::optional<double> value;
    std::string paramsJson;             // a JSON object of texts
    std::int64_t timeMicroseconds = 0;  // since 1970-01-01 UTC
    int rejectedWith = 0;               // set aside: the HTTP status the collector refused it with

    bool operator==(const OutboxEvent&) const = default;
};

// A new id for an event or a session: 122 random bits from the system's random source
// (getrandom in the window, crypto.getRandomValues in the page), as a version 4 UUID
// ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"). No seeded generator, so two games or two page
// loads never share ids.
std::string NewEventId();

// The call as a new event of the run `session`, made at `timeMicroseconds` (UTC): a new id,
// the attribution developer key stored only as "<key of N characters>", the params as JSON.
OutboxEvent EventOfCall(const ServiceCall& call, const std::string& session,
                        std::int64_t timeMicroseconds);

// The event as one line of JSON, as the collector gets it and `telvanor analytics dump`
// prints it: {"id","session","service","kind","name","value","params","time"}, and
// "rejected" for one set aside.
std::string ToJson(const OutboxEvent& event);

}  // namespace telvanor
