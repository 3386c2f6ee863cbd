#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvanor {

// Where a player stands in a progression: the game sends Start and Complete.
enum class ProgressionStatus { Start, Complete, Fail };

// "Start", "Complete", "Fail": the status as the outbox keeps it and the trace shows it.
constexpr std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            break;
    }
    return "Fail";
}

// Whether a resource event gives the player something or takes it away.
enum class ResourceFlow { Source, Sink };

// "source", "sink".
constexpr std::string_view ResourceFlowName(ResourceFlow flow) {
    return flow == ResourceFlow::Source ? "source" : "sink";
}

// The analytics service's client: design, progression, business and resource events, and the
// player's custom and social user ids. It queues and sends in the background by itself; every
// operation returns at once.
class AnalyticsClient {
  public:
    virtual ~AnalyticsClient() = default;

    // Safe to call again: a later request is accepted and changes nothing.
    virtual void Initialize() = 0;
    // A named event, with or without a value. The value is a double so that a time stamp keeps
    // every second.
    virtual void SendDesignEvent(std::string_view eventName, std::optional<double> value) = 0;
    // `progression` holds one to three names, outermost first ("floor12").
    virtual void SendProgressionEvent(ProgressionStatus status,
                                      const std::vector<std::string>& progression,
                                      std::optional<int> score) = 0;
    virtual void SendBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                                   std::string_view itemId, std::string_view cartType) = 0;
    virtual void SendResourceEvent(ResourceFlow flow, std::string_view currency, double amount,
                                   std::string_view itemType, std::string_view itemId) = 0;
    virtual void SetCustomId(std::string_view id) = 0;
    // The player's user id on the social network.
    virtual void SetSocialId(std::string_view id) = 0;
};

}  // namespace telvanor
