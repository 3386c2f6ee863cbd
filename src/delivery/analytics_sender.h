#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "analytics/delivery_policy.h"
#include "storage/analytics_outbox.h"

namespace telvanor {

// How the sender talks to the collector. The times are bounds: nothing waits longer.
struct SenderOptions {
    std::string collectorAddress;  // http:// or https://; empty: nothing is sent
    std::size_t batchSize = BATCH_SIZE;
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds firstRetry{FIRST_RETRY};
    std::chrono::milliseconds longestRetry{LONGEST_RETRY};
    // How often an idle sender looks for new events.
    std::chrono::milliseconds idleCheck{30000};
    // Events appended wake the sender, but it posts at most one batch this often for them,
    // unless a whole batch waits.
    std::chrono::milliseconds appendBatching{1000};
};

// What became of one batch.
struct BatchResult {
    std::size_t events = 0;  // in the batch; 0: the outbox was empty
    bool accepted = false;   // the collector answered 2xx and the events are deleted
    bool rejected = false;   // refused for good (4xx): the events were set aside
    bool tooLarge = false;   // 413 for a batch of more than one event: send fewer at a time
    int httpStatus = 0;      // the collector's answer; 0: none
    std::string problem;     // why not, for the status line: "HTTP 503", a curl error
    // The collector's Retry-After, in seconds, with a 408, 429 or 5xx.
    std::optional<std::chrono::seconds> retryAfter;
};

// Posts the oldest events of the outbox (at most `batchSize`, 0: the options' size) as one JSON
// batch, {"events": [...]}, and does with them what OutcomeOfAnswer says: deletes them once
// the collector accepted them, keeps a batch that fails for now (no answer, 408, 429, 5xx) or
// is too large (413) whole for a later try with the same ids, and sets aside
// (AnalyticsOutbox::Reject) what can never be taken, so the next go.
// `abandon` (may be null) stops a request in flight when it becomes true.
BatchResult SendOneBatch(AnalyticsOutbox& outbox, const SenderOptions& options,
                         const std::atomic<bool>* abandon = nullptr, std::size_t batchSize = 0);

// The game's background sender: one thread that delivers the outbox batch by batch while the
// game runs, waiting with backoff after a failure (longer when the collector's Retry-After
// says so, up to longestRetry), halving its batches for the run after a 413. It never holds up
// a frame: the game's thread only appends to the outbox, which wakes the sender: it posts at
// most one batch a second (appendBatching) for new events, or at once when a whole batch
// waits, and looks every idleCheck besides. Wake (the game's pause) sends what waits now.
// Close (or destruction) sends what waits, within `closeWait` in all; what is not delivered
// stays in the outbox for the next run.
class AnalyticsSender {
  public:
    AnalyticsSender(AnalyticsOutbox& outbox, SenderOptions options);
    ~AnalyticsSender();
    AnalyticsSender(const AnalyticsSender&) = delete;
    AnalyticsSender& operator=(const AnalyticsSender&) = delete;

    // Looks at the outbox now rather than at the next idle check or retry.
    void Wake();
    void Close(std::chrono::milliseconds closeWait = std::chrono::milliseconds(2000));

    std::int64_t BatchesFailed() const { return failed_.load(); }

  private:
    void Run();
    void Appended(std::int64_t waiting);
    void SendBeforeClosing();
    // Waits until the next send is due: `until`, woken, closing, or new events as batched.
    void WaitForNext(std::chrono::steady_clock::time_point until, bool backingOff);

    AnalyticsOutbox& outbox_;
    SenderOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finishedChanged_;
    bool stopping_ = false;
    bool finished_ = false;  // the thread has been joined
    bool woken_ = false;
    std::int64_t appendedWaiting_ = 0;  // the outbox's count at the last append; 0: none since
    std::chrono::steady_clock::time_point lastRequest_{};
    std::size_t batchSize_;
    std::atomic<bool> abandon_{false};
    std::atomic<std::int64_t> failed_{0};
    std::mt19937 random_;
    std::thread thread_;
};

}  // namespace telvanor
