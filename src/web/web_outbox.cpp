/*
 * Keeps analytics events in the page's key-value store, one key per event, numbered by a rising
 * seq. The live range runs from first_ up to but not including next_, and may have holes where
 * events were removed. Construction rebuilds that range from the keys found, Record appends at
 * next_ and drops from the old end past the cap, and a sender reads with Oldest, then calls Remove
 * or SetAside. Storage errors caught while writing never reach the game; a failed Record is only
 * counted.
 */
#include "web/web_outbox.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "analytics/outbox_event.h"

namespace telvanor {

namespace {

constexpr std::string_view EVENT_PREFIX = "telvanor.outbox.event.";
constexpr std::string_view FIRST_KEY = "telvanor.outbox.first";
constexpr std::string_view NEXT_KEY = "telvanor.outbox.next";
constexpr std::string_view DROPPED_KEY = "telvanor.outbox.dropped";
constexpr std::string_view REJECTED_KEY = "telvanor.outbox.rejected";

// A counter or seq as stored: 0 to MAX_OUTBOX_SEQ (larger reads as it), nothing for text that
// is not a whole number of 0 or more.
std::optional<std::int64_t> ParseCount(std::string_view text) {
    std::int64_t value = 0;
    // from_chars reads through all the digits even when the value overflows, so the end check
    // below still tells a huge number from text with trailing characters.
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

// Expects seqs in ascending order, as only the front and back are read. With seqs 4 to 9 and a cap
// of 3, afterNewest is 10 and first becomes max(4, 7) = 7, so 4, 5 and 6 fall out. With no events
// both counters take the larger stored value, which leaves an empty range and never steps the
// numbering back.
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
    : storage_(storage), clock_(clock), cap_(cap) {
    session_ = NewEventId();
    const std::int64_t storedFirst = ReadNumber(FIRST_KEY);
    const std::int64_t storedNext = ReadNumber(NEXT_KEY);
    std::vector<std::int64_t> seqs;
    for (const std::string& key : storage_.KeysStartingWith(EVENT_PREFIX)) {
        // Building the key again from the number must give the same text, which leaves out forms
        // such as "007" and numbers cut down to the maximum; EventKey could not find those later.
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
    // Storage is written only when the stored counters differ or events were dropped, so an
    // ordinary load writes nothing.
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
    // The cap may have put first_ on a hole, so it moves up to a stored event or to next_.
    SkipRemoved();
}

// A missing or malformed number reads as 0, so a fresh store needs no setup.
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

void WebOutbox::Record(ServiceCall call) {
    const std::string json = ToJson(EventOfCall(
        call, session_,
        std::chrono::duration_cast<std::chrono::microseconds>(clock_.UtcNow().time_since_epoch())
            .count()));
    try {
        // The event goes in before the counter: if the page closes between the two writes, the
        // next load still finds the event by its key. next_ moves only after both succeed, so
        // after a failure the next Record writes to the same key.
        storage_.Set(EventKey(next_), json);
        WriteNumber(NEXT_KEY, next_ + 1);
        ++next_;
        std::int64_t dropped = 0;
        // The cap limits the span of seqs, holes included. With a cap of 3, first_ 5 and next_ 9,
        // the span is 4, so event 5 goes.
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

// Holes are passed over and do not count towards the limit; nothing is removed, so the same events
// come back until Remove or SetAside is called.
std::vector<WebOutboxEvent> WebOutbox::Oldest(std::size_t count) const {
    std::vector<WebOutboxEvent> events;
    for (std::int64_t seq = first_; seq < next_ && events.size() < count; ++seq) {
        if (auto json = storage_.Get(EventKey(seq))) {
            events.push_back({seq, std::move(*json)});
        }
    }
    return events;
}

// Seqs may come from anywhere in the range. first_ moves only once the oldest event is gone:
// removing 6 from 5 to 8 leaves it at 5, and removing 5 then takes it to 7.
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

std::int64_t WebOutbox::Rejected() const {
    return ReadNumber(REJECTED_KEY);
}

void WebOutbox::SetAside(std::span<const std::int64_t> seqs) {
    Remove(seqs);
    try {
        WriteNumber(REJECTED_KEY, Rejected() + static_cast<std::int64_t>(seqs.size()));
    } catch (const KeyValueStoreError&) {
        // Only the count is lost.
    }
}

// Stops at next_, so an emptied outbox ends with first_ equal to next_.
void WebOutbox::SkipRemoved() {
    while (first_ < next_ && !storage_.Get(EventKey(first_))) {
        ++first_;
    }
}

}  // namespace telvanor
