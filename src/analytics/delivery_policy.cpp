/*
 * Turns the collector's answer into the next step for a batch, and a run of failures into a wait.
 * Both functions are pure, so the caller counts the failures and supplies the random unit.
 */
#include "analytics/delivery_policy.h"

#include <algorithm>
#include <cstdint>

namespace telvanor {

BatchOutcome OutcomeOfAnswer(int status, std::size_t events) {
    if (status >= 200 && status <= 299) {
        return BatchOutcome::Delivered;
    }
    if (status == 413) {
        return events > 1 ? BatchOutcome::HalveBatch : BatchOutcome::SetAside;
    }
    // A timeout (408) and too many requests (429) pass; the rest of 4xx never will.
    if (status >= 400 && status <= 499 && status != 408 && status != 429) {
        return BatchOutcome::SetAside;
    }
    return BatchOutcome::RetryLater;
}

std::chrono::milliseconds RetryWait(std::chrono::milliseconds first,
                                    std::chrono::milliseconds longest, int failures, double unit,
                                    std::optional<std::chrono::seconds> retryAfter) {
    auto delay = first;
    // Stopping once the delay reaches the longest wait keeps the doubling from overflowing,
    // however many failures there are.
    for (int n = 1; n < failures && delay < longest; ++n) {
        delay *= 2;
    }
    delay = std::min(delay, longest);
    // With first 1000 ms, failures 3 and unit 0.5, the delay is 4000, the jitter 1000 and the wait
    // 3000.
    const auto jitter = std::chrono::milliseconds(
        static_cast<std::int64_t>(static_cast<double>(delay.count()) / 2 * unit));
    std::chrono::milliseconds wait = delay - jitter;
    if (retryAfter) {
        // The jittered wait is the lower bound, so a short Retry-After never brings the retry
        // forward.
        wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(*retryAfter), wait,
                          std::max(wait, longest));
    }
    return wait;
}

}  // namespace telvanor
