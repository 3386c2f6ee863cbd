/*
 * Renders service calls as single lines of text and filters or lists the calls held in a log.
 * NameIsSecret is the one test for a name that must be masked, and ToString asks it before adding
 * the name, so the stream operator and the log's Lines mask it too.
 */
#include "analytics/service_call.h"

#include <cmath>
#include <ostream>

#include "platform/number_text.h"

namespace telvanor {
namespace {

// The shortest text that reads back as the same double, without an exponent: 1, 0.5, 1700000000.
std::string FormatValue(double value) {
    // Infinities and NaN show as "?" here, whereas ToJson writes them as null.
    return std::isfinite(value) ? ShortestFixedText(value) : std::string("?");
}

}  // namespace

bool NameIsSecret(const ServiceCall& call) {
    // An operation that newly carries the key must be added here, since both ToString and
    // EventOfCall rely on this test.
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
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string ToString(const ServiceCall& call) {
    std::string line(ServiceName(call.service));
    line += ' ';
    line += call.operation;
    // Tested before emptiness, so an empty key still shows as "<key of 0 characters>", while any
    // other empty name adds nothing.
    if (NameIsSecret(call)) {
        line += ' ' + SecretNameShown(call.name);
    } else if (!call.name.empty()) {
        line += ' ';
        line += call.name;
    }
    if (call.value) {
        line += " = ";
        line += FormatValue(*call.value);
    }
    if (!call.params.empty()) {
        line += " {";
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

// The result holds copies, so later Record or Clear calls on the log leave it unchanged.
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

}  // namespace telvanor
