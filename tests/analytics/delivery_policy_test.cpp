/*
 * Checks the two pure functions that decide a batch's fate: one maps an HTTP status and event
 * count to an outcome, the other turns a count of failures into a wait. Both tests walk a table
 * and trace each row, so a failure names its case.
 */
#include "analytics/delivery_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace telvanor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(DeliveryPolicy, EachAnswerHasItsOutcome) {
    struct Case {
        int status;
        std::size_t events;
        BatchOutcome outcome;
    };
    // The event count matters only for 413 here: two events can be halved, while a single one
    // cannot and is set aside. Status 0 stands for no answer, and a 302 is retried like a 5xx.
    const Case cases[] = {
        {200, 100, BatchOutcome::Delivered},  {204, 1, BatchOutcome::Delivered},
        {0, 100, BatchOutcome::RetryLater},   {408, 100, BatchOutcome::RetryLater},
        {429, 100, BatchOutcome::RetryLater}, {500, 100, BatchOutcome::RetryLater},
        {503, 1, BatchOutcome::RetryLater},   {302, 100, BatchOutcome::RetryLater},
        {400, 100, BatchOutcome::SetAside},   {404, 1, BatchOutcome::SetAside},
        {401, 100, BatchOutcome::SetAside},   {413, 2, BatchOutcome::HalveBatch},
        {413, 1, BatchOutcome::SetAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("HTTP " + std::to_string(c.status) + " for " + std::to_string(c.events));
        EXPECT_EQ(OutcomeOfAnswer(c.status, c.events), c.outcome);
    }
}

TEST(DeliveryPolicy, TheWaitDoublesUpToTheLongestAndRetryAfterStretchesIt) {
    struct Case {
        int failures;
        double unit;
        std::optional<seconds> retryAfter;
        milliseconds wait;
    };
    // The unit draw takes off up to half: 1000 ms at 0.5 loses a quarter and gives 750. Three
    // failures double twice to 4000. Thirty reach the 300000 cap before the draw, so 0.999 leaves
    // 300000 * 0.5005 = 150150.
    const Case cases[] = {
        {1, 0.0, std::nullopt, milliseconds(1000)},
        {1, 0.5, std::nullopt, milliseconds(750)},
        {3, 0.0, std::nullopt, milliseconds(4000)},
        {30, 0.0, std::nullopt, milliseconds(300000)},
        {30, 0.999, std::nullopt, milliseconds(150150)},
        {1, 0.0, seconds(20), milliseconds(20000)},      // the collector asks for longer
        {3, 0.0, seconds(1), milliseconds(4000)},        // never shorter than the backoff
        {1, 0.0, seconds(86400), milliseconds(300000)},  // never past the longest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("failure " + std::to_string(c.failures));
        EXPECT_EQ(RetryWait(FIRST_RETRY, LONGEST_RETRY, c.failures, c.unit, c.retryAfter), c.wait);
    }
}

}  // namespace
}  // namespace telvanor
