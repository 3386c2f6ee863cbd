#include "desktop/desktop_services.h"

#include <ostream>
#include <string>

#include "core/initializer.h"

namespace telvanor {

DesktopServices::DesktopServices(const DesktopServiceOptions& options, std::ostream& err)
    : options_(options),
      log_(err),
      database_(std::make_shared<Database>(options.databaseFile)),
      preferences_(database_),
      outbox_(database_, clock_),
      schedule_(database_),
      notifications_(schedule_, server_, runner_, clock_, log_,
                     SystemTimerSetup(options.databaseFile)) {
    // No frame waits on systemd: the reminder's timers are set on a thread of their own.
    notifications_.StartTimerThread();
    for (const std::string& notice : database_->Notices()) {
        err << "telvanor: " << notice << '\n';
    }
    for (const std::string& fixed : FixStoredValues(preferences_, preferences_.Values())) {
        err << "telvanor: " << fixed << '\n';
    }
    if (!options_.collectorAddress.empty()) {
        SenderOptions sender;
        sender.collectorAddress = options_.collectorAddress;
        sender_ = std::make_unique<AnalyticsSender>(outbox_, sender);
    }
}

DesktopServices::~DesktopServices() {
    Close();
}

void DesktopServices::StartDelivery() {
    if (!poller_) {
        // Units left by the game at another path point at this one, or go.
        notifications_.RemoveForeignTimers();
        // What fell due before now waited for a player who is here now: cleared, not shown.
        notifications_.ClearDue();
        poller_ = std::make_unique<ReminderPoller>(notifications_, options_.deliveryInterval);
    }
}

void DesktopServices::Paused() {
    if (sender_) {
        sender_->Wake();
    }
}

void DesktopServices::Close() {
    // One bounded wait for both: the reminder's timer is set while the sender sends.
    const auto deadline = std::chrono::steady_clock::now() + CLOSE_WAIT;
    if (poller_) {
        poller_->Close();
    }
    if (sender_) {
        sender_->Close(CLOSE_WAIT);
    }
    notifications_.StopTimerThread(deadline);
}

}  // namespace telvanor
