/*
 * Keeps a queue of JSON events in a key-value store as a numbered range, from first_ up to but not
 * including next_. Record appends at next_ and trims the low end past the cap; Oldest reads
 * upwards from first_, and Remove may leave gaps that SkipRemoved steps over once they reach the
 * front. Both ends live in memory and are written to storage, so a new object resumes the range it
 * finds there.
 */
#include "web/web_outbox.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "sim/json_line.h"

namespace telvanor {

namespace {

constexpr std::string_view EVENT_PREFIX = "telvanor.outbox.event.";
constexpr std::string_view FIRST_KEY = "telvanor.outbox.first";
constexpr std::string_view NEXT_KEY = "telvanor.outbox.next";
constexpr std::string_view DROPPED_KEY = "telvanor.outbox.dropped";

// Service and operation must both match, so another service's "start" keeps its name as given.
bool NameIsSecret(const ServiceCall& call) {
    return call.service == Service::Attribution &&
           (call.operation == "developerKey" || call.operation == "start");
}

}  // namespace

WebOutbox::WebOutbox(KeyValueStore& storage, const WallClock& clock, std::size_t cap)
    : storage_(storage), clock_(clock), cap_(cap), random_(std::random_device{}()) {
    session_ = NewId();
    first_ = ReadNumber(FIRST_KEY);
    // A missing or unreadable next number reads as 0; raising it to first_ keeps Count() from
    // going negative.
    next_ = std::max(ReadNumber(NEXT_KEY), first_);
    SkipRemoved();
}

std::int64_t WebOutbox::ReadNumber(std::string_view key) const {
    const auto text = storage_.Get(key);
    std::int64_t value = 0;
    if (text) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // from_chars stops at the first non-digit and still reports success, so "12x" would give
        // 12 without the check on `end`.
        if (error != std::errc{} || end != text->data() + text->size() || value < 0) {
            value = 0;
        }
    }
    return value;
}

void WebOutbox::WriteNumber(std::string_view key, std::int64_t value) {
    storage_.Set(key, std::to_string(value));
}

std::string WebOutbox::EventKey(std::int64_t seq) const {
    return std::string(EVENT_PREFIX) + std::to_string(seq);
}

std::string WebOutbox::NewId() {
    std::uint64_t high = random_();
    std::uint64_t low = random_();
    high = (high & ~0xf000ULL) | 0x4000ULL;          // version 4
    low = (low & ~(0xcULL << 60)) | (0x8ULL << 60);  // the RFC 4122 variant
    // 36 characters of id, four of them dashes, plus the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xffff),
                  static_cast<unsigned>(high & 0xffff), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

void WebOutbox::Record(ServiceCall call) {
    if (NameIsSecret(call)) {
        call.name = "<key of " + std::to_string(call.name.size()) + " characters>";
    }
    JsonLine line;
    line.BeginObject();
    line.Key("id").Text(NewId());
    line.Key("session").Text(session_);
    line.Key("service").Text(ServiceName(call.service));
    line.Key("kind").Text(call.operation);
    line.Key("name").Text(call.name);
    line.Key("value").Number(call.value);
    line.Key("params").BeginObject();
    for (const auto& [key, text] : call.params) {
        line.Key(key).Text(text);
    }
    line.EndObject();
    line.Key("time").Number(static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(clock_.UtcNow().time_since_epoch())
            .count()));
    line.EndObject();
    try {
        // The event goes in before the number that covers it. If the second write throws, next_
        // has not moved, so the following Record reuses this slot.
        storage_.Set(EventKey(next_), line.Str());
        WriteNumber(NEXT_KEY, next_ + 1);
        ++next_;
        std::int64_t dropped = 0;
        // With a cap of 3, first_ 0 and next_ 4, event 0 goes and first_ becomes 1. Gaps count
        // towards the span, but SkipRemoved passes them without adding to `dropped`.
        while (static_cast<std::size_t>(next_ - first_) > cap_) {
            storage_.Remove(EventKey(first_));
            ++first_;
            ++dropped;
            SkipRemoved();
        }
        if (dropped > 0) {
            WriteNumber(FIRST_KEY, first_);
            WriteNumber(DROPPED_KEY, Dropped() + dropped);
        }
    } catch (const KeyValueStoreError&) {
        ++appendFailures_;
    }
}

std::int64_t WebOutbox::Dropped() const {
    return ReadNumber(DROPPED_KEY);
}

std::vector<WebOutboxEvent> WebOutbox::Oldest(std::size_t count) const {
    std::vector<WebOutboxEvent> events;
    // A gap yields nothing and does not use up `count`.
    for (std::int64_t seq = first_; seq < next_ && events.size() < count; ++seq) {
        if (auto json = storage_.Get(EventKey(seq))) {
            events.push_back({seq, std::move(*json)});
        }
    }
    return events;
}

void WebOutbox::Remove(std::span<const std::int64_t> seqs) {
    for (std::int64_t seq : seqs) {
        storage_.Remove(EventKey(seq));
    }
    // Removing 5 and 6 from the range 5 to 8 moves first_ to 7; removing only 6 leaves it at 5,
    // and nothing is written.
    const std::int64_t before = first_;
    SkipRemoved();
    if (first_ != before) {
        try {
            WriteNumber(FIRST_KEY, first_);
        } catch (const KeyValueStoreError&) {
            // The next load skips the removed events again.
        }
    }
}

// Stops at next_, so an emptied outbox ends with both numbers equal.
void WebOutbox::SkipRemoved() {
    while (first_ < next_ && !storage_.Get(EventKey(first_))) {
        ++first_;
    }
}

}  // namespace telvanor
