#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_params.h"

namespace telvanor {

enum class Service { Analytics, Attribution, Social };

// "analytics", "attribution", "social".
std::string_view ServiceName(Service service);

// One call to one of the three service clients, as the clients hand it to their outbox: which
// service, which operation, and its arguments in a shape that is the same for every operation.
//
//   service      operation       name              value          params
//   analytics    "initialize"
//   analytics    "design"        event name        value if any
//   analytics    "progression"   progression01     score if any   status ("Start", "Complete",
//                                                                 "Fail"), progression02 and
//                                                                 progression03 if given
//   analytics    "business"      item id           amount         currency, itemType, cartType
//   analytics    "resource"      item id           amount         flow ("source", "sink"),
//                                                                 currency, itemType
//   analytics    "customId"      id
//   analytics    "socialId"      id
//   attribution  "developerKey"  key
//   attribution  "appId"         app id
//   attribution  "start"         developer key                    callbackObject
//   attribution  "richEvent"     event name                       the event's values
//   social       "initialize"
//   social       "appEvent"      event name        value to sum   the event's parameters
struct ServiceCall {
    Service service = Service::Analytics;
    std::string operation{};
    std::string name{};
    std::optional<double> value{};
    TextParams params{};

    bool operator==(const ServiceCall&) const = default;
};

// The attribution developer key is a secret, and these calls carry it as their name: "developerKey"
// and "start" of the attribution service.
bool NameIsSecret(const ServiceCall& call);
// What is shown, traced or stored in place of a secret name: "<key of 22 characters>".
std::string SecretNameShown(std::string_view name);

// One line: service, operation, name, "= value", then "{key=text, ...}", each part only when it
// is there: `social appEvent fb_mobile_level_achieved = 0 {fb_level=floor12}`. The attribution
// developer key is a secret and shows only its length (`attribution developerKey <key of 22
// characters>`), so that traces and test failures never print it; compare ServiceCalls to see it.
std::string ToString(const ServiceCall& call);
std::ostream& operator<<(std::ostream& out, const ServiceCall& call);

// Where the three clients put each call they are given (src/analytics/service_clients.h): the
// analytics outbox for the game (SQLite in the window, browser storage in the page), a log in
// memory for tests and the headless runner.
class ServiceCallSink {
  public:
    virtual ~ServiceCallSink() = default;
    // Returns at once; never waits on the network.
    virtual void Record(ServiceCall call) = 0;
};

// The calls of all three clients in the one order in which they were made, so that tests can
// check the order across services.
class ServiceCallLog final : public ServiceCallSink {
  public:
    void Record(ServiceCall call) override { calls_.push_back(std::move(call)); }

    const std::vector<ServiceCall>& Calls() const { return calls_; }
    // The calls to one service, in order.
    std::vector<ServiceCall> CallsTo(Service service) const;
    // Every call as its ToString line.
    std::vector<std::string> Lines() const;
    void Clear() { calls_.clear(); }

  private:
    std::vector<ServiceCall> calls_;
};

}  // namespace telvanor
