#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "delivery/desktop_notifications.h"

namespace telvanor {

// Shows due reminders while the game runs: one thread that asks the service at once and then
// every `interval` of real time, so a game left open past a reminder's time still shows it
// (the timer's own `telvanor notify --deliver` cannot open the database the game holds).
// Close (or destruction) stops and joins the thread; it waits at most for one delivery in
// progress, whose bus calls are bounded.
class ReminderPoller {
  public:
    ReminderPoller(DesktopNotificationService& service, std::chrono::milliseconds interval);
    ~ReminderPoller();
    ReminderPoller(const ReminderPoller&) = delete;
    ReminderPoller& operator=(const ReminderPoller&) = delete;

    void Close();

  private:
    void Run();

    DesktopNotificationService& service_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace telvanor
