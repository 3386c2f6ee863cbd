/*
 * Runs deliveries on a worker thread that sleeps between them on a condition variable, which Close
 * signals to cut the sleep short.
 */
#include "delivery/reminder_poller.h"

namespace telvanor {

ReminderPoller::ReminderPoller(DesktopNotificationService& service,
                               std::chrono::milliseconds interval)
    : service_(service), interval_(interval), thread_([this] { Run(); }) {}

ReminderPoller::~ReminderPoller() {
    Close();
}

void ReminderPoller::Close() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ReminderPoller::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Unlocked during the delivery, so Close can set stopping_ meanwhile; the wait's predicate
        // then sees it and returns at once.
        lock.unlock();
        service_.DeliverDue();
        lock.lock();
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
    }
}

}  // namespace telvanor
