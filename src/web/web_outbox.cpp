#include "web/web_outbox.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "sim/json_line.h"

namespace telvanor {

namespace {

constexpr std::string_view EVENT_PREFIX = "telvanor.outbox.event.";
constexpr std::string_view FIRST_KEY = "telvanor.outbox.first";
constexpr std::string_view NEXT_KEY = "telvanor.outbox.next";
constexpr std::string_view DROPPED_KEY = "telvanor.outbox.dropped";

bool NameIsSecret(const ServiceCall& call) {
    return call.service == Service::Attribution &&
           (call.operation == "developerKey" || call.operation == "start");
}

// A counter or seq as stored: 0 to MAX_OUTBOX_SEQ (larger reads as it), nothing for text that
// is not a whole number of 0 or more.
std::optional<std::int64_t> ParseCount(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() || text.front() == '-') {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        return MAX_OUTBOX_SEQ;
    }
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return std::min(value, MAX_OUTBOX_SEQ);
}

}  // namespace

OutboxCounters ValidOutboxCounters(std::int64_t first, std::int64_t next,
                                   std::span<const std::int64_t> seqs, std::size_t cap) {
    // With events, the stored counters say nothing the events do not: a seq past the newest
    // is free again once the events after it were sent.
    if (seqs.empty()) {
        const std::int64_t at = std::max(first, next);
        return {at, at};
    }
    const std::int64_t oldest = seqs.front();
    const std::int64_t afterNewest = seqs.back() + 1;
    const auto keeps = static_cast<std::int64_t>(std::min<std::uint64_t>(cap, MAX_OUTBOX_SEQ));
    return {std::max(oldest, afterNewest - keeps), afterNewest};
}

WebOutbox::WebOutbox(KeyValueStore& storage, const WallClock& clock, std::size_t cap)
    : storage_(storage), clock_(clock), cap_(cap), random_(std::random_device{}()) {
    session_ = NewId();
    const std::int64_t storedFirst = ReadNumber(FIRST_KEY);
    const std::int64_t storedNext = ReadNumber(NEXT_KEY);
    std::vector<std::int64_t> seqs;
    for (const std::string& key : storage_.KeysStartingWith(EVENT_PREFIX)) {
        if (const auto seq = ParseCount(std::string_view(key).substr(EVENT_PREFIX.size()));
            seq && EventKey(*seq) == key) {
            seqs.push_back(*seq);
        }
    }
    std::sort(seqs.begin(), seqs.end());
    const OutboxCounters counters = ValidOutboxCounters(storedFirst, storedNext, seqs, cap_);
    first_ = counters.first;
    next_ = counters.next;
    std::int64_t dropped = 0;
    for (const std::int64_t seq : seqs) {
        if (seq < first_) {
            storage_.Remove(EventKey(seq));
            ++dropped;
        }
    }
    if (counters != OutboxCounters{storedFirst, storedNext} || dropped > 0) {
        try {
            WriteNumber(FIRST_KEY, first_);
            WriteNumber(NEXT_KEY, next_);
            if (dropped > 0) {
                WriteNumber(DROPPED_KEY, std::min(Dropped() + dropped, MAX_OUTBOX_SEQ));
            }
        } catch (const KeyValueStoreError&) {
            // The next load finds the same counters again.
        }
    }
    SkipRemoved();
}

std::int64_t WebOutbox::ReadNumber(std::string_view key) const {
    const auto text = storage_.Get(key);
    return text ? ParseCount(*text).value_or(0) : 0;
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
        storage_.Set(EventKey(next_), line.Str());
        WriteNumber(NEXT_KEY, next_ + 1);
        ++next_;
        std::int64_t dropped = 0;
        while (static_cast<std::size_t>(next_ - first_) > cap_) {
            storage_.Remove(EventKey(first_));
            ++first_;
            ++dropped;
            SkipRemoved();
        }
        if (dropped > 0) {
            WriteNumber(FIRST_KEY, first_);
            WriteNumber(DROPPED_KEY, std::min(Dropped() + dropped, MAX_OUTBOX_SEQ));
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

void WebOutbox::SkipRemoved() {
    while (first_ < next_ && !storage_.Get(EventKey(first_))) {
        ++first_;
    }
}

}  // namespace telvanor
