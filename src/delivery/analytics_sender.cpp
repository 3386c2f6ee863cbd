#include "delivery/analytics_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace telvanor {

namespace {

void InitializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t IgnoreBody(char* /*data*/, std::size_t size, std::size_t count, void* /*user*/) {
    return size * count;
}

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

// Posts `body`; returns "" when the collector answered 2xx, else what went wrong.
std::string Post(const SenderOptions& options, const std::string& body,
                 const std::atomic<bool>* abandon) {
    InitializeCurlOnce();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        return "curl could not start";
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
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.requestTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &IgnoreBody);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckAbandon);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abandon));
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        return std::string("curl: ") + curl_easy_strerror(result);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        return "HTTP " + std::to_string(status);
    }
    return "";
}

}  // namespace

BatchResult SendOneBatch(AnalyticsOutbox& outbox, const SenderOptions& options,
                         const std::atomic<bool>* abandon) {
    BatchResult result;
    if (options.collectorAddress.empty()) {
        result.problem = "no collector address is set";
        return result;
    }
    const std::vector<OutboxEvent> events = outbox.Oldest(options.batchSize);
    result.events = events.size();
    if (events.empty()) {
        result.accepted = true;
        return result;
    }
    std::string body = "{\"events\":[";
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (const OutboxEvent& event : events) {
        if (!ids.empty()) {
            body += ',';
        }
        body += ToJson(event);
        ids.push_back(event.id);
    }
    body += "]}";
    result.problem = Post(options, body, abandon);
    if (result.problem.empty()) {
        outbox.Remove(ids);
        result.accepted = true;
    }
    return result;
}

std::chrono::milliseconds RetryDelay(const SenderOptions& options, int failures, double unit) {
    auto delay = options.firstRetry;
    for (int n = 1; n < failures && delay < options.longestRetry; ++n) {
        delay *= 2;
    }
    delay = std::min(delay, options.longestRetry);
    const auto jitter = std::chrono::milliseconds(
        static_cast<std::int64_t>(static_cast<double>(delay.count()) / 2 * unit));
    return delay - jitter;
}

AnalyticsSender::AnalyticsSender(AnalyticsOutbox& outbox, SenderOptions options)
    : outbox_(outbox), options_(std::move(options)), random_(std::random_device{}()) {
    if (!options_.collectorAddress.empty()) {
        thread_ = std::thread([this] { Run(); });
    }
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
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // A request in flight gets `closeWait` to finish; then curl gives it up at its next
    // progress check (at least once a second, usually far sooner).
    const auto deadline = std::chrono::steady_clock::now() + closeWait;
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
                return;
            }
        }
        BatchResult result;
        try {
            result = SendOneBatch(outbox_, options_, &abandon_);
        } catch (const StorageError& error) {
            result.problem = error.what();
        }
        std::chrono::milliseconds wait = options_.idleCheck;
        if (result.events > 0 && result.accepted) {
            ++accepted_;
            failures = 0;
            continue;  // more may be waiting
        }
        if (!result.accepted) {
            ++failed_;
            ++failures;
            wait = RetryDelay(options_, failures, unit(random_));
        }
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, wait, [this] { return stopping_ || woken_; });
        woken_ = false;
    }
}

}  // namespace telvanor
