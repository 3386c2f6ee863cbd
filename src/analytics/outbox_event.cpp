/*
 * Builds outbox events from service calls and writes them as JSON. EventOfCall draws a fresh id,
 * masks a secret name before it enters the event, and turns the params into JSON text at once.
 * ToJson later inserts that text as it stands and quotes the other text fields itself.
 */
#include "analytics/outbox_event.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/json_text.h"
#include "platform/number_text.h"

namespace telvanor {

std::string NewEventId() {
    std::array<unsigned char, 16> bytes{};
    // getentropy fills up to 256 bytes at once or fails; EINTR cannot cut it short.
    if (::getentropy(bytes.data(), bytes.size()) != 0) {
        throw std::system_error(errno, std::generic_category(), "getentropy");
    }
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // Bytes 0 to 7 fill high and 8 to 15 fill low, most significant first, so the id shows the
    // bytes in the order they were drawn.
    for (std::size_t i = 0; i < 8; ++i) {
        high = (high << 8) | bytes[i];
        low = (low << 8) | bytes[i + 8];
    }
    // The version takes bits 12 to 15 of high, which open the third group; the variant takes the
    // top two bits of low, so the fourth group begins with 8, 9, a or b.
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // the RFC 4122 variant
    // The id is 36 characters, 32 digits and 4 hyphens, so it fits with its terminating null.
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text.data();
}

OutboxEvent EventOfCall(const ServiceCall& call, const std::string& session,
                        std::int64_t timeMicroseconds) {
    OutboxEvent event;
    event.id = NewEventId();
    event.session = session;
    event.service = ServiceName(call.service);
    event.kind = call.operation;
    event.name = NameIsSecret(call) ? SecretNameShown(call.name) : call.name;
    event.value = call.value;
    event.paramsJson = "{";
    for (const auto& [key, text] : call.params) {
        // A size above 1 means a param already follows the brace, so no comma leads the list and a
        // call without params gives "{}".
        if (event.paramsJson.size() > 1) {
            event.paramsJson += ',';
        }
        event.paramsJson += JsonQuoted(key) + ":" + JsonQuoted(text);
    }
    event.paramsJson += '}';
    event.timeMicroseconds = timeMicroseconds;
    return event;
}

std::string ToJson(const OutboxEvent& event) {
    std::string json = "{\"id\":" + JsonQuoted(event.id);
    json += ",\"session\":" + JsonQuoted(event.session);
    json += ",\"service\":" + JsonQuoted(event.service);
    json += ",\"kind\":" + JsonQuoted(event.kind);
    json += ",\"name\":" + JsonQuoted(event.name);
    // JSON has no infinities or NaN.
    json += ",\"value\":" + (event.value && std::isfinite(*event.value) ? ShortestText(*event.value)
                                                                        : std::string("null"));
    // Not quoted, because it is already an object; an event built by other means than EventOfCall
    // must hold valid JSON here, as the field's default empty text would break the line.
    json += ",\"params\":" + event.paramsJson;
    json += ",\"time\":" + std::to_string(event.timeMicroseconds);
    if (event.rejectedWith != 0) {
        json += ",\"rejected\":" + std::to_string(event.rejectedWith);
    }
    json += "}";
    return json;
}

}  // namespace telvanor
