#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/service_call.h"
#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/social_client.h"
#include "platform/text_params.h"

namespace telvanor {

// The game's service clients, in the window and the page alike: each turns every call into a
// ServiceCall for the outbox the three share (ServiceCallSink), whose sender delivers it: the
// durable outbox in the game, a ServiceCallLog in tests and the headless runner. They never
// wait on the network.

// The analytics client.
class OutboxAnalyticsClient final : public AnalyticsClient {
  public:
    explicit OutboxAnalyticsClient(ServiceCallSink& outbox) : outbox_(outbox) {}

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
    ServiceCallSink& outbox_;
};

// The attribution client.
class OutboxAttributionClient final : public AttributionClient {
  public:
    explicit OutboxAttributionClient(ServiceCallSink& outbox) : outbox_(outbox) {}

    void SetDeveloperKey(std::string_view developerKey) override;
    void SetAppId(std::string_view appId) override;
    void Start(std::string_view developerKey, std::string_view callbackObjectName) override;
    void SendRichEvent(std::string_view eventName, const TextParams& values) override;

  private:
    ServiceCallSink& outbox_;
};

// The social network client.
class OutboxSocialClient final : public SocialClient {
  public:
    explicit OutboxSocialClient(ServiceCallSink& outbox) : outbox_(outbox) {}

    void Initialize() override;
    void SendAppEvent(std::string_view eventName, double valueToSum,
                      const TextParams& parameters) override;

  private:
    ServiceCallSink& outbox_;
};

// The three clients over one log in memory: the services of tests and the headless runner.
class RecordingServices {
  public:
    RecordingServices() = default;
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    ServiceCallLog log;
    OutboxAnalyticsClient analytics{log};
    OutboxAttributionClient attribution{log};
    OutboxSocialClient social{log};
};

}  // namespace telvanor
