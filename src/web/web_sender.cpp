/*
 * Turns the oldest waiting events into JSON bodies and lets each HTTP answer decide what becomes
 * of them. Tick posts one batch at a time, and its callback hands the status and the sent seqs to
 * Answered, which updates the outbox, the batch size or the schedule. Events leave the outbox only
 * by seq after an answer, so a failed post needs no restoring.
 */
#include "web/web_sender.h"

#include <algorithm>
#include <utility>

namespace telvanor {

WebSender::WebSender(WebOutbox& outbox, BatchTransport& transport, std::string collectorAddress)
    : outbox_(outbox),
      transport_(transport),
      address_(std::move(collectorAddress)),
      random_(std::random_device{}()) {}

std::string WebSender::Batch(std::size_t bytes, std::vector<std::int64_t>& seqs) const {
    std::string body = "{\"events\":[";
    for (const WebOutboxEvent& event : outbox_.Oldest(batchSize_)) {
        // The 3 bytes are the comma and the closing "]}". The first event skips this check, so
        // seqs stays empty only when Oldest returns nothing.
        if (!seqs.empty() && body.size() + event.json.size() + 3 > bytes) {
            break;
        }
        if (!seqs.empty()) {
            body += ',';
        }
        body += event.json;
        seqs.push_back(event.seq);
    }
    return body + "]}";
}

void WebSender::Tick(double now) {
    now_ = now;
    if (address_.empty() || inFlight_ || now < nextAttempt_) {
        return;
    }
    std::vector<std::int64_t> seqs;
    std::string body = Batch(SIZE_MAX, seqs);
    if (seqs.empty()) {
        nextAttempt_ = now + IDLE_LOOK;
        return;
    }
    // Set before Post, so a transport that answers inside the call leaves the flag cleared.
    inFlight_ = true;
    const bool keepAlive = body.size() <= KEEP_ALIVE_BYTES;
    transport_.Post(address_, body, keepAlive,
                    [this, seqs = std::move(seqs), now](int status) mutable {
                        Answered(status, std::move(seqs), now);
                    });
}

void WebSender::Answered(int status, std::vector<std::int64_t> seqs, double sentAt) {
    inFlight_ = false;
    switch (OutcomeOfAnswer(status, seqs.size())) {
        case BatchOutcome::Delivered:
            outbox_.Remove(seqs);
            break;
        case BatchOutcome::SetAside:
            outbox_.SetAside(seqs);
            break;
        case BatchOutcome::HalveBatch:
            // Halves the count actually sent: a refused batch of 60 makes the limit 30, even if it
            // was 100.
            batchSize_ = std::max<std::size_t>(seqs.size() / 2, 1);
            break;
        case BatchOutcome::RetryLater: {
            ++failures_;
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            const auto wait = RetryWait(FIRST_RETRY, LONGEST_RETRY, failures_, unit(random_));
            nextAttempt_ = std::max(sentAt, now_) + static_cast<double>(wait.count()) / 1000.0;
            return;
        }
    }
    failures_ = 0;
    nextAttempt_ = 0.0;  // the next batch at once
}

void WebSender::Wake() {
    // After a failure the backoff stands, however many events are recorded.
    if (failures_ == 0) {
        nextAttempt_ = 0.0;
    }
}

void WebSender::PageHidden() {
    if (address_.empty()) {
        return;
    }
    std::vector<std::int64_t> seqs;
    std::string body = Batch(KEEP_ALIVE_BYTES, seqs);
    if (!seqs.empty()) {
        transport_.Beacon(address_, body);
    }
}

}  // namespace telvanor
