#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analytics/service_call.h"
#include "platform/wall_clock.h"
#include "web/key_value_store.h"

namespace telvanor {

// One waiting event: its place in the outbox and its JSON object as the collector gets it
// ({"id","session","service","kind","name","value","params","time"}, as the window's outbox
// sends).
struct WebOutboxEvent {
    std::int64_t seq = 0;
    std::string json;
};

// The outbox's counters: the waiting events have seqs in [first, next).
struct OutboxCounters {
    std::int64_t first = 0;
    std::int64_t next = 0;
    bool operator==(const OutboxCounters&) const = default;
};

// The largest seq and count the outbox keeps: 2^53, the largest whole number a page's script
// holds exactly. Stored counters above it read as it.
inline constexpr std::int64_t MAX_OUTBOX_SEQ = std::int64_t{1} << 53;

// The counters the outbox goes on from, given the stored ones (0 to MAX_OUTBOX_SEQ) and the
// seqs of the events storage holds (ascending): the counters the outbox itself would have
// written. Counters edited by hand or left by another version are taken to the nearest such
// values, so that no load walks the seqs between them: with events, next is one past the
// newest and first the oldest, at most `cap` before next (past the cap the oldest fall
// outside); without, both stand at the larger stored counter.
OutboxCounters ValidOutboxCounters(std::int64_t first, std::int64_t next,
                                   std::span<const std::int64_t> seqs, std::size_t cap);

// The analytics outbox in the browser's durable storage: every call of the three service
// clients waits under "telvanor.outbox.event.SEQ" until the collector has accepted it. The
// events are the window's (EventOfCall and ToJson, src/analytics): an id from
// crypto.getRandomValues per event (the same on every retry), one session id per page load,
// the attribution developer key stored only as "<key of N characters>". Past the cap the
// oldest are dropped and counted ("telvanor.outbox.dropped"); those the collector refused for
// good are removed and counted ("telvanor.outbox.rejected"). A refused write never stops the
// game: it is counted. As it opens,
// it reads its counters through ValidOutboxCounters, drops and counts the events the cap
// leaves outside, and writes the counters back when they changed.
class WebOutbox final : public ServiceCallSink {
  public:
    static constexpr std::size_t DEFAULT_CAP = 10000;

    WebOutbox(KeyValueStore& storage, const WallClock& clock, std::size_t cap = DEFAULT_CAP);

    void Record(ServiceCall call) override;

    // Up to `count` events, oldest first.
    std::vector<WebOutboxEvent> Oldest(std::size_t count) const;
    // Deletes these events (those the collector accepted); ones already gone are skipped.
    void Remove(std::span<const std::int64_t> seqs);
    // Deletes these events, which the collector refused for good, and counts them: the page
    // has no room or reader for them (the window keeps them for `telvanor analytics dump`).
    void SetAside(std::span<const std::int64_t> seqs);

    std::int64_t Count() const { return next_ - first_; }
    std::int64_t Dropped() const;
    std::int64_t Rejected() const;
    std::int64_t AppendFailures() const { return appendFailures_; }
    const std::string& Session() const { return session_; }

  private:
    std::string EventKey(std::int64_t seq) const;
    std::int64_t ReadNumber(std::string_view key) const;
    void WriteNumber(std::string_view key, std::int64_t value);
    void SkipRemoved();

    KeyValueStore& storage_;
    const WallClock& clock_;
    std::size_t cap_;
    std::string session_;
    std::int64_t first_ = 0;  // the oldest waiting event's seq
    std::int64_t next_ = 0;   // the seq the next event gets
    std::int64_t appendFailures_ = 0;
};

}  // namespace telvanor
