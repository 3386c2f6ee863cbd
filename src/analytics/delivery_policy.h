#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace telvanor {

// What becomes of a batch of the outbox once the collector has answered its post: the one
// policy of the window's sender (curl) and the page's (fetch).
enum class BatchOutcome {
    Delivered,   // 2xx: the events are deleted, the next batch goes at once
    RetryLater,  // no answer, 408, 429, 5xx (or anything else): the batch stays whole for a
                 // later try with the same ids, after the backoff
    HalveBatch,  // 413 for more than one event: send half as many at a time, at once
    SetAside,    // any other 4xx, or 413 for one event: no resend can change it; the events are
                 // set aside so that the next ones go
};

// `status` is the HTTP status (0: no answer came), `events` the batch's size.
BatchOutcome OutcomeOfAnswer(int status, std::size_t events);

// How long a sender waits before the n-th retry in a row (`failures` from 1): `first` doubled
// for each failure before it, up to `longest`, less a random part of up to half of it (`unit`
// in [0, 1) picks it) so that many games do not retry in step; a collector's Retry-After
// stretches the wait to it, never past `longest`.
std::chrono::milliseconds RetryWait(std::chrono::milliseconds first,
                                    std::chrono::milliseconds longest, int failures, double unit,
                                    std::optional<std::chrono::seconds> retryAfter = {});

// The defaults both senders use.
inline constexpr std::chrono::milliseconds FIRST_RETRY{1000};
inline constexpr std::chrono::milliseconds LONGEST_RETRY{300000};
inline constexpr std::size_t BATCH_SIZE = 100;

}  // namespace telvanor
