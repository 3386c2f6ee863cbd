#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "delivery/desktop_notifications.h"
#include "delivery/process_runner.h"

// Stand-ins for the desktop's notification server and for systemd's tools, for the tests of
// the desktop notification service and `telvanor notify`.
namespace telvanor::testing {

// Records every argument list and answers as a systemd user manager would: `systemctl --user
// stop UNIT.timer UNIT.service` ends the unit's timer, `systemd-run --user --unit=UNIT ...`
// starts one and fails when a timer of that name still runs. With a failure set, systemd-run
// answers with it instead.
class FakeProcessRunner final : public ProcessRunner {
  public:
    ProcessResult Run(const std::vector<std::string>& arguments) override {
        runs.push_back(arguments);
        ProcessResult result;
        result.started = true;
        result.exitStatus = 0;
        const bool isRun = arguments[0].ends_with("/systemd-run");
        if (isRun && failure) {
            return *failure;
        }
        for (const std::string& argument : arguments) {
            if (isRun && argument.starts_with("--unit=")) {
                const std::string unit = argument.substr(7);
                if (!timers.insert(unit).second) {
                    result.exitStatus = 1;
                    result.output = "Failed to start transient timer unit: Unit " + unit +
                                    ".timer was already loaded or has a fragment file.\n";
                }
            } else if (!isRun && argument.ends_with(".timer")) {
                timers.erase(argument.substr(0, argument.size() - 6));
            }
        }
        return result;
    }

    std::vector<std::vector<std::string>> runs;
    std::set<std::string> timers;  // the units whose timer runs
    std::optional<ProcessResult> failure;
};

// Shows notifications by keeping them, numbered from 1 as a server does; fails every call
// with `failure` while it is set. Safe to use from the delivery thread.
class FakeNotificationServer final : public NotificationServer {
  public:
    struct Shown {
        std::string appName;
        std::string title;
        std::string text;
        std::uint32_t serverId;
    };

    ShownNotification Show(const NotificationChannel& channel, const Notification& notification,
                           int id) override {
        const std::lock_guard lock(mutex_);
        Fail();
        const std::uint32_t serverId = nextId_++;
        shown_.push_back({channel.name, notification.title, notification.text, serverId});
        return {address, serverId, id};
    }
    void Close(const ShownNotification& shown) override {
        const std::lock_guard lock(mutex_);
        Fail();
        closed_.push_back(shown);
    }
    void Check() override {
        const std::lock_guard lock(mutex_);
        Fail();
    }

    void FailWith(std::optional<std::string> reason) {
        const std::lock_guard lock(mutex_);
        failure_ = std::move(reason);
    }
    std::vector<Shown> ShownSoFar() {
        const std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<ShownNotification> Closed() {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

    std::string address = "bus-1/:1.7";

  private:
    void Fail() const {
        if (failure_) {
            throw NotificationError(*failure_);
        }
    }

    std::mutex mutex_;
    std::optional<std::string> failure_;
    std::uint32_t nextId_ = 1;
    std::vector<Shown> shown_;
    std::vector<ShownNotification> closed_;
};

}  // namespace telvanor::testing
