#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "analytics/service_clients.h"
#include "delivery/analytics_sender.h"
#include "platform/wall_clock.h"
#include "storage/analytics_outbox.h"
#include "storage/database.h"

namespace telvanor::testing {

// The delivery thread live and busy beside the game's writes, as in the window: an outbox on
// the game's database, fed on the game's thread, whose sender posts every few events to a
// collector (a LoopbackCollector answering RefuseEveryOther) that sets every other batch aside
// in a transaction of the sender's thread.
class BusyDelivery {
  public:
    BusyDelivery(std::shared_ptr<Database> database, const std::string& collector)
        : outbox_(std::move(database), clock_), sender_(outbox_, Options(collector)) {}

    // One event appended on the caller's thread; whether it was stored.
    bool Event() {
        const std::int64_t failures = outbox_.AppendFailures();
        analytics_.SendDesignEvent("level:write", 1.0);
        return outbox_.AppendFailures() == failures;
    }

  private:
    static SenderOptions Options(const std::string& collector) {
        SenderOptions options;
        options.collectorAddress = collector;
        options.batchSize = 3;
        options.firstRetry = std::chrono::milliseconds(1);
        options.idleCheck = std::chrono::milliseconds(2);
        options.appendBatching = std::chrono::milliseconds(0);
        return options;
    }

    SystemWallClock clock_;
    AnalyticsOutbox outbox_;
    OutboxAnalyticsClient analytics_{outbox_};
    AnalyticsSender sender_;
};

// The ids of every event that is in the file (waiting or set aside) or that reached the
// collector, gathered into `ids`: an event acknowledged as stored is one of these.
inline void GatherEventIds(const std::shared_ptr<Database>& database,
                           const std::vector<std::string>& bodies, std::set<std::string>& ids) {
    const FixedWallClock clock;
    AnalyticsOutbox outbox(database, clock);
    for (const OutboxEvent& event : outbox.Oldest(1'000'000)) {
        ids.insert(event.id);
    }
    for (const OutboxEvent& event : outbox.Rejected()) {
        ids.insert(event.id);
    }
    const std::regex id("\\{\"id\":\"([0-9a-f-]{36})\"");
    for (const std::string& body : bodies) {
        for (auto it = std::sregex_iterator(body.begin(), body.end(), id);
             it != std::sregex_iterator(); ++it) {
            ids.insert((*it)[1]);
        }
    }
}

}  // namespace telvanor::testing
