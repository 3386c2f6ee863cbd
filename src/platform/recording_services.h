#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/social_client.h"
#include "platform/text_params.h"

namespace telvanor {

enum class Service { Analytics, Attribution, Social };

// "analytics", "attribution", "social".
std::string_view ServiceName(Service service);

// One call to one of the three service clients, as the recording clients keep it: which service,
// which operation, and its arguments in a shape that is the same for every operation.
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

// Where the three clients put each call they are given: a log in memory for tests, the
// analytics outbox on disk for the game.
class ServiceCallSink {
  public:
    virtual ~ServiceCallSink() = default;
    // Returns at once; never waits on the network.
    virtual void Record(ServiceCall call) = 0;
};

// The calls of all three recording clients in the one order in which they were made, so that
// tests can check the order across services.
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

// An analytics client that turns every call into a ServiceCall for a sink shared by the three
// clients: a log in tests, the durable analytics outbox in the game (which the sender delivers).
class RecordingAnalyticsClient final : public AnalyticsClient {
  public:
    explicit RecordingAnalyticsClient(ServiceCallSink& log) : log_(log) {}

    void Initialize() override;
    void SendDesignEvent(std::string_view eventName, std::optional<double> value) override;
    // Throws std::invalid_argument unless `progression` holds one to three names.
    void SendProgressionEvent(ProgressionStatus status, const std::vector<std::string>& progression,
                              std::optional<int> score) override;
    void SendBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                           std::string_view itemId, std::string_view cartType) override;
    void SendResourceEvent(ResourceFlow flow, std::string_view currency, double amount,
                           std::string_view itemType, std::string_view itemId) override;
    void SetCustomId(std::string_view id) override;
    void SetSocialId(std::string_view id) override;

  private:
    ServiceCallSink& log_;
};

// An attribution client that turns every call into a ServiceCall for a sink shared by the three
// clients: a log in tests, the durable analytics outbox in the game (which the sender delivers).
class RecordingAttributionClient final : public AttributionClient {
  public:
    explicit RecordingAttributionClient(ServiceCallSink& log) : log_(log) {}

    void SetDeveloperKey(std::string_view developerKey) override;
    void SetAppId(std::string_view appId) override;
    void Start(std::string_view developerKey, std::string_view callbackObjectName) override;
    void SendRichEvent(std::string_view eventName, const TextParams& values) override;

  private:
    ServiceCallSink& log_;
};

// A social network client that turns every call into a ServiceCall for a sink shared by the three
// clients: a log in tests, the durable analytics outbox in the game (which the sender delivers).
class RecordingSocialClient final : public SocialClient {
  public:
    explicit RecordingSocialClient(ServiceCallSink& log) : log_(log) {}

    void Initialize() override;
    void SendAppEvent(std::string_view eventName, double valueToSum,
                      const TextParams& parameters) override;

  private:
    ServiceCallSink& log_;
};

// The three recording clients with the log they share.
class RecordingServices {
  public:
    RecordingServices() = default;
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    ServiceCallLog log;
    RecordingAnalyticsClient analytics{log};
    RecordingAttributionClient attribution{log};
    RecordingSocialClient social{log};
};

}  // namespace telvanor
