#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/outbox_event.h"
#include "analytics/service_call.h"
#include "platform/wall_clock.h"
#include "storage/database.h"

namespace telvanor {

// The analytics outbox: every event the game reports waits here, in Telvanor's database, until
// the collector has accepted it, so nothing is lost while the game is offline or closed.
// Appending is done on the game's thread and takes tens of microseconds (see docs/services.md);
// the sender's thread reads and deletes through the same object. Past the cap the oldest events
// are dropped and their number is kept.
//
// The events are made by EventOfCall (src/analytics), as the page's outbox makes them: the
// attribution developer key never reaches the table.
class AnalyticsOutbox final : public ServiceCallSink {
  public:
    static constexpr std::size_t DEFAULT_CAP = 10000;

    AnalyticsOutbox(std::shared_ptr<Database> database, const WallClock& clock,
                    std::size_t cap = DEFAULT_CAP);

    // Appends the call as a new event. A failed write does not stop the game: the event is
    // counted in AppendFailures() instead.
    void Record(ServiceCall call) override;

    // Up to `count` events, oldest first.
    std::vector<OutboxEvent> Oldest(std::size_t count);
    // Deletes the events with these ids (those the collector accepted); unknown ids are skipped.
    void Remove(std::span<const std::string> ids);
    // Moves the events with these ids out of the way (the collector refused them for good with
    // HTTP `status`), so the next events go; they are kept, up to the cap, oldest dropped first.
    void Reject(std::span<const std::string> ids, int status);
    // The events set aside, oldest first, and how many there are.
    std::vector<OutboxEvent> Rejected();
    std::int64_t RejectedCount();

    // Called after each append with the number of events waiting, on the appending thread and
    // outside the outbox's lock (the sender's wake-up); empty to stop.
    void SetAppendListener(std::function<void(std::int64_t waiting)> listener);

    std::int64_t Count();
    // Events dropped for the cap since the outbox was made, over every run.
    std::int64_t Dropped();
    std::int64_t AppendFailures() const;
    const std::string& Session() const { return session_; }

  private:
    void RecordLocked(const ServiceCall& call);
    void Append(const ServiceCall& call);

    std::shared_ptr<Database> database_;
    const WallClock& clock_;
    std::size_t cap_;
    mutable std::mutex mutex_;  // one user of the statements at a time: game or sender thread
    std::string session_;
    std::int64_t count_ = 0;
    std::int64_t appendFailures_ = 0;
    Statement insert_;
    Statement trim_;
    Statement addDropped_;
    Statement oldest_;
    Statement remove_;
    Statement count_statement_;
    Statement dropped_;
    Statement reject_;
    Statement trimRejected_;
    Statement rejected_;
    Statement rejectedCount_;
    std::mutex listenerMutex_;
    std::function<void(std::int64_t)> listener_;
};

}  // namespace telvanor
