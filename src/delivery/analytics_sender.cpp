/*
 * Delivers queued analytics events to a collector over HTTP in JSON batches, from a background
 * thread that starts only when a collector address is set. The thread takes the oldest events,
 * posts them, and lets the outcome decide whether they leave the outbox, are set aside, go again
 * in a smaller batch or wait for a retry. Appends, wake-ups and shutdown reach it through flags
 * guarded by one mutex and a condition variable, while a separate atomic flag can cut short a
 * request in flight. Closing sends what still waits, within a time limit, before joining the
 * thread.
 */
#include "delivery/analytics_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "analytics/delivery_policy.h"

namespace telvanor {

namespace {

// Global setup must not run twice at once, and batches can be posted from more than one thread, so
// call_once guards it.
void InitializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning the full byte count tells curl the data was taken; a smaller number would fail the
// transfer. With no callback at all curl would write the answer to stdout.
std::size_t IgnoreBody(char* /*data*/, std::size_t size, std::size_t count, void* /*user*/) {
    return size * count;
}

// A nonzero return makes curl abort the transfer, which Post then reports as a curl error with
// status 0. A null flag means the request cannot be abandoned.
int CheckAbandon(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abandon = static_cast<const std::atomic<bool>*>(user);
    return abandon != nullptr && abandon->load() ? 1 : 0;
}

struct CurlCleanup {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// What the collector answered.
struct Answer {
    long status = 0;      // 0: no answer
    std::string problem;  // "" when 2xx
    std::optional<std::chrono::seconds> retryAfter;
};

// A Retry-After of whole seconds (the date form is left to the backoff).
std::optional<std::chrono::seconds> RetryAfterOf(CURL* c) {
    curl_header* header = nullptr;
    if (curl_easy_header(c, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK ||
        header == nullptr || header->value == nullptr) {
        return std::nullopt;
    }
    const std::string_view value = header->value;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole value must be digits: "120" gives 120 seconds, while "120s", a date or a negative
    // number gives nothing.
    if (error != std::errc{} || end != value.data() + value.size() || seconds < 0) {
        return std::nullopt;
    }
    // Capped at one day, so an answer of 100000 becomes 86400 and cannot park the sender for
    // longer.
    return std::chrono::seconds(std::min<long long>(seconds, 86400));
}

// Posts `body` and says what came of it.
Answer Post(const SenderOptions& options, const std::string& body,
            const std::atomic<bool>* abandon) {
    InitializeCurlOnce();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        return {0, "curl could not start", std::nullopt};
    }
    std::unique_ptr<curl_slist, ListCleanup> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"));
    // No "100 continue" round trip: the batch goes with the request.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, options.collectorAddress.c_str());
    // Only the collector's own scheme; no redirects to somewhere else.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which is needed when requests run outside
    // the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // curl keeps only the pointer, so body has to outlive curl_easy_perform.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.requestTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &IgnoreBody);
    // Progress reporting is off by default, and CheckAbandon is called only once it is on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckAbandon);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abandon));
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        return {0, std::string("curl: ") + curl_easy_strerror(result), std::nullopt};
    }
    Answer answer;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    // An HTTP error status is still a successful transfer to curl, so it is told apart here.
    if (answer.status < 200 || answer.status > 299) {
        answer.problem = "HTTP " + std::to_string(answer.status);
        answer.retryAfter = RetryAfterOf(c);
    }
    return answer;
}

}  // namespace

// Makes one request at most and does not retry; the caller reads the result's flags to choose the
// next step. An empty outbox counts as accepted with zero events, which callers must tell from a
// real delivery.
BatchResult SendOneBatch(AnalyticsOutbox& outbox, const SenderOptions& options,
                         const std::atomic<bool>* abandon, std::size_t batchSize) {
    BatchResult result;
    if (options.collectorAddress.empty()) {
        result.problem = "no collector address is set";
        return result;
    }
    const std::vector<OutboxEvent> events =
        outbox.Oldest(batchSize == 0 ? options.batchSize : batchSize);
    result.events = events.size();
    if (events.empty()) {
        result.accepted = true;
        return result;
    }
    std::string body = "{\"events\":[";
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (const OutboxEvent& event : events) {
        // ids doubles as the separator test: it is empty only before the first event, so two
        // events give [A,B].
        if (!ids.empty()) {
            body += ',';
        }
        body += ToJson(event);
        ids.push_back(event.id);
    }
    body += "]}";
    const Answer answer = Post(options, body, abandon);
    result.httpStatus = static_cast<int>(answer.status);
    result.problem = answer.problem;
    result.retryAfter = answer.retryAfter;
    switch (OutcomeOfAnswer(result.httpStatus, events.size())) {
        case BatchOutcome::Delivered:
            // Events leave the outbox only after the collector's answer, so a failed request keeps
            // them for another try.
            outbox.Remove(ids);
            result.accepted = true;
            break;
        case BatchOutcome::HalveBatch:
            result.tooLarge = true;
            break;
        case BatchOutcome::SetAside:
            outbox.Reject(ids, result.httpStatus);
            result.rejected = true;
            break;
        case BatchOutcome::RetryLater:
            break;
    }
    return result;
}

AnalyticsSender::AnalyticsSender(AnalyticsOutbox& outbox, SenderOptions options)
    : outbox_(outbox),
      options_(std::move(options)),
      batchSize_(std::max<std::size_t>(options_.batchSize, 1)),
      random_(std::random_device{}()) {
    // The thread starts in the body, once the members it uses are initialized. Without an address
    // there is neither thread nor listener, and Close returns at once.
    if (!options_.collectorAddress.empty()) {
        thread_ = std::thread([this] { Run(); });
        outbox_.SetAppendListener([this](std::int64_t waiting) { Appended(waiting); });
    }
}

void AnalyticsSender::Appended(std::int64_t waiting) {
    {
        const std::lock_guard lock(mutex_);
        appendedWaiting_ = waiting;
    }
    wake_.notify_one();
}

AnalyticsSender::~AnalyticsSender() {
    Close();
}

void AnalyticsSender::Wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void AnalyticsSender::Close(std::chrono::milliseconds closeWait) {
    if (!thread_.joinable()) {
        return;
    }
    // Detached first, so that later appends do not call into a sender that is shutting down.
    outbox_.SetAppendListener({});
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The thread sends what waits, and a request in flight gets `closeWait` in all to finish;
    // then curl gives it up at its next progress check (at least once a second, usually far
    // sooner).
    const auto deadline = std::chrono::steady_clock::now() + closeWait;
    // thread::join has no time limit, so a second thread keeps the deadline and raises abandon_ if
    // finished_ is not set by then.
    std::thread watchdog([this, deadline] {
        std::unique_lock lock(mutex_);
        if (!finishedChanged_.wait_until(lock, deadline, [this] { return finished_; })) {
            abandon_ = true;
        }
    });
    thread_.join();
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
    watchdog.join();
}

void AnalyticsSender::Run() {
    int failures = 0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (true) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            lastRequest_ = std::chrono::steady_clock::now();
            // Cleared before the outbox is read: an append during the request sets it again, and
            // the next wait sees it. Clearing it afterwards would lose that notice until the idle
            // check.
            appendedWaiting_ = 0;
        }
        BatchResult result;
        try {
            result = SendOneBatch(outbox_, options_, &abandon_, batchSize_);
        } catch (const StorageError& error) {
            // A storage failure leaves result unassigned, so it is handled below as a failed
            // attempt and backs off.
            result.problem = error.what();
        }
        if (result.events > 0 && (result.accepted || result.rejected || result.tooLarge)) {
            if (!result.accepted) {
                ++failed_;
            }
            if (result.tooLarge) {
                // A batch of 50 goes on to 25, 12, 6 and so on, but not below 1. Nothing in this
                // loop raises it again.
                batchSize_ = std::max<std::size_t>(batchSize_ / 2, 1);
            }
            failures = 0;
            continue;  // more may be waiting
        }
        std::chrono::milliseconds wait = options_.idleCheck;
        if (!result.accepted) {
            ++failed_;
            ++failures;
            wait = RetryWait(options_.firstRetry, options_.longestRetry, failures, unit(random_),
                             result.retryAfter);
        }
        WaitForNext(std::chrono::steady_clock::now() + wait, !result.accepted);
    }
    SendBeforeClosing();
}

void AnalyticsSender::WaitForNext(std::chrono::steady_clock::time_point until, bool backingOff) {
    std::unique_lock lock(mutex_);
    // Conditions are checked again after each wake, which covers spurious ones and appends that
    // move the deadline. A Wake during a request leaves woken_ set, so the next wait ends at once,
    // even in a backoff.
    while (!stopping_ && !woken_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            break;
        }
        auto deadline = until;
        // New events shorten an idle wait, not a backoff: a failing collector is not pressed.
        if (!backingOff && appendedWaiting_ > 0) {
            const auto batched = lastRequest_ + options_.appendBatching;
            // With a batch size of 50, ten new events wait until appendBatching has passed since
            // the last request began, while a count of 50 ends the wait immediately.
            if (appendedWaiting_ >= static_cast<std::int64_t>(batchSize_) || now >= batched) {
                break;
            }
            deadline = std::min(deadline, batched);
        }
        wake_.wait_until(lock, deadline);
    }
    woken_ = false;
}

void AnalyticsSender::SendBeforeClosing() {
    // Batch after batch while the collector takes them; Close's watchdog ends a request that
    // runs past the bounded wait, and then this stops.
    while (!abandon_) {
        BatchResult result;
        try {
            result = SendOneBatch(outbox_, options_, &abandon_, batchSize_);
        } catch (const StorageError&) {
            return;
        }
        // Accepted is also true for an empty outbox, so this test has to come before it or the
        // loop would not end.
        if (result.events == 0) {
            return;
        }
        if (result.accepted) {
            continue;
        }
        if (result.tooLarge) {
            batchSize_ = std::max<std::size_t>(batchSize_ / 2, 1);
        } else if (!result.rejected) {
            ++failed_;
            return;  // the collector is not taking them now: they wait for the next run
        }
    }
}

}  // namespace telvanor
