/*
 * Translates each method of the three clients into one ServiceCall and hands it to that client's
 * outbox. The main argument becomes the name, a number becomes the value, and the remaining
 * arguments become params under fixed keys. The methods return nothing and keep nothing
 * themselves, so whatever happens to a call afterwards is up to the outbox.
 */
#include "analytics/service_clients.h"

#include <stdexcept>
#include <utility>

namespace telvanor {
namespace {

// Copies the operation and name into strings, so the recorded call does not depend on the caller's
// buffers. An omitted name stays empty and an omitted value stays absent, which ToString relies on
// to leave those parts out.
ServiceCall Call(Service service, std::string_view operation, std::string_view name = {},
                 std::optional<double> value = {}, TextParams params = {}) {
    return {service, std::string(operation), std::string(name), value, std::move(params)};
}

}  // namespace

void OutboxAnalyticsClient::Initialize() {
    outbox_.Record(Call(Service::Analytics, "initialize"));
}

void OutboxAnalyticsClient::SendDesignEvent(std::string_view eventName,
                                            std::optional<double> value) {
    outbox_.Record(Call(Service::Analytics, "design", eventName, value));
}

void OutboxAnalyticsClient::SendProgressionEvent(ProgressionStatus status,
                                                 const std::vector<std::string>& progression,
                                                 std::optional<int> score) {
    // Checked before anything is built, so a bad list throws without recording a call, and the
    // read of progression[0] below always has an element.
    if (progression.empty() || progression.size() > 3) {
        throw std::invalid_argument("a progression event takes one to three names");
    }
    // For the names "a" and "b", the call's name is "a" and the params are the status and
    // progression02 = "b", with no progression03 key at all.
    TextParams params{{"status", std::string(ProgressionStatusName(status))}};
    if (progression.size() >= 2) {
        params.emplace("progression02", progression[1]);
    }
    if (progression.size() == 3) {
        params.emplace("progression03", progression[2]);
    }
    // A score of 0 is kept as the value 0, distinct from no score.
    std::optional<double> value;
    if (score) {
        value = *score;
    }
    outbox_.Record(
        Call(Service::Analytics, "progression", progression[0], value, std::move(params)));
}

void OutboxAnalyticsClient::SendBusinessEvent(std::string_view currency, int amount,
                                              std::string_view itemType, std::string_view itemId,
                                              std::string_view cartType) {
    outbox_.Record(Call(Service::Analytics, "business", itemId, amount,
                        {{"currency", std::string(currency)},
                         {"itemType", std::string(itemType)},
                         {"cartType", std::string(cartType)}}));
}

void OutboxAnalyticsClient::SendResourceEvent(ResourceFlow flow, std::string_view currency,
                                              double amount, std::string_view itemType,
                                              std::string_view itemId) {
    // The amount is passed on unchanged, so the direction is told by the flow param and not by a
    // sign added here.
    outbox_.Record(Call(Service::Analytics, "resource", itemId, amount,
                        {{"flow", std::string(ResourceFlowName(flow))},
                         {"currency", std::string(currency)},
                         {"itemType", std::string(itemType)}}));
}

void OutboxAnalyticsClient::SetCustomId(std::string_view id) {
    outbox_.Record(Call(Service::Analytics, "customId", id));
}

void OutboxAnalyticsClient::SetSocialId(std::string_view id) {
    outbox_.Record(Call(Service::Analytics, "socialId", id));
}

void OutboxAttributionClient::SetDeveloperKey(std::string_view developerKey) {
    // The whole key goes into the call; the masking happens later, in ToString and EventOfCall, so
    // an outbox that writes out the name itself would reveal it.
    outbox_.Record(Call(Service::Attribution, "developerKey", developerKey));
}

void OutboxAttributionClient::SetAppId(std::string_view appId) {
    outbox_.Record(Call(Service::Attribution, "appId", appId));
}

void OutboxAttributionClient::Start(std::string_view developerKey,
                                    std::string_view callbackObjectName) {
    // The operation's spelling matters, as NameIsSecret compares it to decide on masking. The
    // empty braces leave the value absent so that the params land in their own place.
    outbox_.Record(Call(Service::Attribution, "start", developerKey, {},
                        {{"callbackObject", std::string(callbackObjectName)}}));
}

void OutboxAttributionClient::SendRichEvent(std::string_view eventName, const TextParams& values) {
    outbox_.Record(Call(Service::Attribution, "richEvent", eventName, {}, values));
}

void OutboxSocialClient::Initialize() {
    outbox_.Record(Call(Service::Social, "initialize"));
}

void OutboxSocialClient::SendAppEvent(std::string_view eventName, double valueToSum,
                                      const TextParams& parameters) {
    // The value is always present, so a sum of 0 is recorded and ToString shows it as "= 0".
    outbox_.Record(Call(Service::Social, "appEvent", eventName, valueToSum, parameters));
}

}  // namespace telvanor
