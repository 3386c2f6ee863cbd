/*
 * Turns calls to the analytics, attribution and social clients into ServiceCall values and hands
 * each to the sink the client was built with; the recording methods wait for no answer and return
 * nothing. Call packs the arguments into the common shape, and the sink's Record takes it over.
 * ServiceCallLog is the sink that keeps the calls in memory and gives them back as values or as
 * text. That text comes from ToString, which asks NameIsSecret whether the name may be shown.
 */
#include "platform/recording_services.h"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "platform/number_text.h"

namespace telvanor {
namespace {

// With no default case, compilers can warn when a new status is left out; "?" is reached only by a
// value outside the three.
std::string_view StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "?";
}

std::string_view FlowName(ResourceFlow flow) {
    return flow == ResourceFlow::Source ? "source" : "sink";
}

// The shortest text that reads back as the same double, without an exponent: 1, 0.5, 1700000000.
std::string FormatValue(double value) {
    // Infinities and NaN show as "?" in the text only; the ServiceCall keeps the real value.
    return std::isfinite(value) ? ShortestFixedText(value) : std::string("?");
}

// Copies the views into strings the call owns, so a sink may keep it after the caller's text is
// gone. Arguments left out give an empty name, no value and no params.
ServiceCall Call(Service service, std::string_view operation, std::string_view name = {},
                 std::optional<double> value = {}, TextParams params = {}) {
    return {service, std::string(operation), std::string(name), value, std::move(params)};
}

}  // namespace

// These texts must match the operations that SetDeveloperKey and Start record: renaming one there
// but not here would make ToString print the key.
bool NameIsSecret(const ServiceCall& call) {
    return call.service == Service::Attribution &&
           (call.operation == "developerKey" || call.operation == "start");
}

std::string SecretNameShown(std::string_view name) {
    return "<key of " + std::to_string(name.size()) + " characters>";
}

std::string_view ServiceName(Service service) {
    switch (service) {
        case Service::Analytics:
            return "analytics";
        case Service::Attribution:
            return "attribution";
        case Service::Social:
            return "social";
    }
    return "?";
}

std::string ToString(const ServiceCall& call) {
    std::string line(ServiceName(call.service));
    line += ' ';
    line += call.operation;
    // Tested before the empty check, so an empty key still shows, as "<key of 0 characters>".
    if (NameIsSecret(call)) {
        line += ' ' + SecretNameShown(call.name);
    } else if (!call.name.empty()) {
        line += ' ';
        line += call.name;
    }
    // Tests whether a value is there, not whether it is zero: a value of 0 prints " = 0".
    if (call.value) {
        line += " = ";
        line += FormatValue(*call.value);
    }
    if (!call.params.empty()) {
        line += " {";
        // Empty for the first pair and ", " from then on, so two pairs give {a=1, b=2}.
        const char* separator = "";
        for (const auto& [key, text] : call.params) {
            line += separator;
            line += key;
            line += '=';
            line += text;
            separator = ", ";
        }
        line += '}';
    }
    return line;
}

std::ostream& operator<<(std::ostream& out, const ServiceCall& call) {
    return out << ToString(call);
}

// The result holds copies, so it stays usable after Clear.
std::vector<ServiceCall> ServiceCallLog::CallsTo(Service service) const {
    std::vector<ServiceCall> calls;
    for (const auto& call : calls_) {
        if (call.service == service) {
            calls.push_back(call);
        }
    }
    return calls;
}

std::vector<std::string> ServiceCallLog::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const auto& call : calls_) {
        lines.push_back(ToString(call));
    }
    return lines;
}

void RecordingAnalyticsClient::Initialize() {
    log_.Record(Call(Service::Analytics, "initialize"));
}

void RecordingAnalyticsClient::SendDesignEvent(std::string_view eventName,
                                               std::optional<double> value) {
    log_.Record(Call(Service::Analytics, "design", eventName, value));
}

void RecordingAnalyticsClient::SendProgressionEvent(ProgressionStatus status,
                                                    const std::vector<std::string>& progression,
                                                    std::optional<int> score) {
    // Checked before anything is recorded, so a call that throws leaves the sink as it was.
    if (progression.empty() || progression.size() > 3) {
        throw std::invalid_argument("a progression event takes one to three names");
    }
    TextParams params{{"status", std::string(StatusName(status))}};
    // The first name becomes the call's name and the others go into params: {"tower", "floor12"}
    // gives the name "tower" and progression02=floor12.
    if (progression.size() >= 2) {
        params.emplace("progression02", progression[1]);
    }
    if (progression.size() == 3) {
        params.emplace("progression03", progression[2]);
    }
    // A missing score stays without a value, which keeps it apart from a score of 0.
    std::optional<double> value;
    if (score) {
        value = *score;
    }
    log_.Record(Call(Service::Analytics, "progression", progression[0], value, std::move(params)));
}

void RecordingAnalyticsClient::SendBusinessEvent(std::string_view currency, int amount,
                                                 std::string_view itemType, std::string_view itemId,
                                                 std::string_view cartType) {
    log_.Record(Call(Service::Analytics, "business", itemId, amount,
                     {{"currency", std::string(currency)},
                      {"itemType", std::string(itemType)},
                      {"cartType", std::string(cartType)}}));
}

// The direction is told by the "flow" param alone; the amount is recorded with the sign it came
// with.
void RecordingAnalyticsClient::SendResourceEvent(ResourceFlow flow, std::string_view currency,
                                                 double amount, std::string_view itemType,
                                                 std::string_view itemId) {
    log_.Record(Call(Service::Analytics, "resource", itemId, amount,
                     {{"flow", std::string(FlowName(flow))},
                      {"currency", std::string(currency)},
                      {"itemType", std::string(itemType)}}));
}

void RecordingAnalyticsClient::SetCustomId(std::string_view id) {
    log_.Record(Call(Service::Analytics, "customId", id));
}

void RecordingAnalyticsClient::SetSocialId(std::string_view id) {
    log_.Record(Call(Service::Analytics, "socialId", id));
}

void RecordingAttributionClient::SetDeveloperKey(std::string_view developerKey) {
    log_.Record(Call(Service::Attribution, "developerKey", developerKey));
}

void RecordingAttributionClient::SetAppId(std::string_view appId) {
    log_.Record(Call(Service::Attribution, "appId", appId));
}

// The key goes in as the name, where NameIsSecret covers it. The callback object is only noted by
// its name; nothing is called on it.
void RecordingAttributionClient::Start(std::string_view developerKey,
                                       std::string_view callbackObjectName) {
    log_.Record(Call(Service::Attribution, "start", developerKey, {},
                     {{"callbackObject", std::string(callbackObjectName)}}));
}

void RecordingAttributionClient::SendRichEvent(std::string_view eventName,
                                               const TextParams& values) {
    log_.Record(Call(Service::Attribution, "richEvent", eventName, {}, values));
}

void RecordingSocialClient::Initialize() {
    log_.Record(Call(Service::Social, "initialize"));
}

// The value is not optional here, so a sum of 0 is recorded as 0 and not as absent.
void RecordingSocialClient::SendAppEvent(std::string_view eventName, double valueToSum,
                                         const TextParams& parameters) {
    log_.Record(Call(Service::Social, "appEvent", eventName, valueToSum, parameters));
}

}  // namespace telvanor
