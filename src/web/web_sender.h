#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analytics/delivery_policy.h"
#include "web/web_outbox.h"

namespace telvanor {

// How a batch leaves the page: a POST whose answer comes back later, and a beacon that the
// browser sends even as the page goes away, with no answer.
class BatchTransport {
  public:
    virtual ~BatchTransport() = default;
    // Posts `body` (application/json) to `address`; `done` gets the HTTP status, or 0 when
    // no answer came (network down, refused, timed out). `keepAlive` lets the request outlive
    // the page.
    virtual void Post(const std::string& address, const std::string& body, bool keepAlive,
                      std::function<void(int status)> done) = 0;
    // Queues `body` with the browser to send as the page closes; whether it was queued.
    virtual bool Beacon(const std::string& address, const std::string& body) = 0;
};

// Delivers the outbox to the collector while the page is open, by the window's policy
// (OutcomeOfAnswer and RetryWait, src/analytics): the oldest events in batches of at most 100
// as {"events":[...]}, deleted after a 2xx answer; a batch that failed for now (no answer,
// 408, 429, 5xx) stays whole and is tried again after 1 s, doubled for each failure in a row
// up to 5 minutes, less a random part of up to half; a 413 halves the batches for the rest of
// the page's life and sends again at once; any other 4xx (or a 413 of one event) sets the
// batch aside (WebOutbox::SetAside), so the next events go. Idle, it looks again every 30 s
// or as soon as an event is recorded. As the page goes away, the oldest batch goes out as a
// beacon and stays in the outbox: the collector drops what it has already seen by id.
// Time comes from the caller (seconds on any steady clock), so the schedule is exact in tests.
class WebSender {
  public:
    // Browsers refuse keep-alive and beacon bodies past 64 KiB in all.
    static constexpr std::size_t KEEP_ALIVE_BYTES = 60000;
    static constexpr double IDLE_LOOK = 30.0;

    WebSender(WebOutbox& outbox, BatchTransport& transport, std::string collectorAddress);

    // Sends the next batch when one is due and none is in flight.
    void Tick(double now);
    // An event was recorded: an idle sender sends at the next tick.
    void Wake();
    // The page is going away.
    void PageHidden();

    int FailuresInARow() const { return failures_; }
    double NextAttempt() const { return nextAttempt_; }
    std::size_t BatchSize() const { return batchSize_; }

  private:
    // The oldest events that fit one body of at most `bytes`.
    std::string Batch(std::size_t bytes, std::vector<std::int64_t>& seqs) const;
    void Answered(int status, std::vector<std::int64_t> seqs, double sentAt);

    WebOutbox& outbox_;
    BatchTransport& transport_;
    std::string address_;
    std::mt19937 random_;
    std::size_t batchSize_ = BATCH_SIZE;
    bool inFlight_ = false;
    int failures_ = 0;
    double nextAttempt_ = 0.0;
    double now_ = 0.0;
};

}  // namespace telvanor
