#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Records every argument list and answers as a systemd user manager would to `systemctl
// --user --quiet VERB UNIT...`, with the unit files it reads from `unitFolder`:
// - `daemon-reload` reads every unit file there again; a unit not read yet is read when it is
//   first named, and one read before keeps what it had until the next reload, as in systemd;
// - `stop` ends a timer (and unloads a transient one of that name, as `--collect` did);
// - `enable [--now] UNIT.timer` enables a timer whose file has `WantedBy=timers.target` (a
//   file without an [Install] section is not enabled, with no error) and starts it, keeping
//   the unit text it started with; a timer that runs already goes on as it was;
// - `disable [--now] UNIT.timer` undoes that.
// A transient timer (what older versions of the game set) hides the unit files of its name
// until it is stopped. With `failure` set, every command answers with it instead.
class FakeProcessRunner final : public ProcessRunner {
  public:
    ProcessResult Run(const std::vector<std::string>& arguments) override {
        runs.push_back(arguments);
        if (failure) {
            return *failure;
        }
        ProcessResult result{true, 0, "", ""};
        if (arguments.size() < 4 || !arguments[0].ends_with("/systemctl") ||
            arguments[1] != "--user" || arguments[2] != "--quiet") {
            return {true, 1, "unexpected command\n", ""};
        }
        const std::string& verb = arguments[3];
        std::vector<std::string> units;
        bool now = false;
        for (std::size_t i = 4; i < arguments.size(); ++i) {
            if (arguments[i] == "--now") {
                now = true;
            } else {
                units.push_back(arguments[i]);
            }
        }
        if (verb == "daemon-reload") {
            loaded.clear();
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(unitFolder, error)) {
                const std::string name = entry.path().filename().string();
                if (!name.starts_with(".") && !transient.contains(name)) {
                    loaded[name] = ReadFile(entry.path());
                }
            }
        } else if (verb == "stop") {
            for (const std::string& unit : units) {
                running.erase(unit);
                transient.erase(unit);
            }
        } else if (verb == "enable" || verb == "disable") {
            for (const std::string& unit : units) {
                if (verb == "disable") {
                    enabled.erase(unit);
                    if (now) {
                        running.erase(unit);
                    }
                    continue;
                }
                const std::optional<std::string> text = Load(unit);
                if (!text) {
                    return {true, 1,
                            "Failed to enable unit: Unit file " + unit + " does not exist.\n", ""};
                }
                if (text->find("\n[Install]\nWantedBy=timers.target\n") != std::string::npos) {
                    enabled.insert(unit);
                }
                if (now && !running.contains(unit)) {
                    running[unit] = *text;
                }
            }
        } else {
            return {true, 1, "unknown verb " + verb + "\n", ""};
        }
        return result;
    }

    // A logout and login (or a reboot): what ran is gone, then the user manager reads the
    // unit files and starts the enabled timers.
    void Relogin() {
        running.clear();
        transient.clear();
        loaded.clear();
        for (const std::string& unit : enabled) {
            if (const std::optional<std::string> text = Load(unit)) {
                running[unit] = *text;
            }
        }
    }

    std::filesystem::path unitFolder;
    std::vector<std::vector<std::string>> runs;
    std::map<std::string, std::string> loaded;   // unit name -> the text the manager knows
    std::map<std::string, std::string> running;  // timer name -> the text it started with
    std::set<std::string> enabled;
    std::set<std::string> transient;  // running transient timers, each hiding its files
    std::optional<ProcessResult> failure;

  private:
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<std::string> Load(const std::string& unit) {
        if (transient.contains(unit)) {
            return "transient";
        }
        if (!loaded.contains(unit)) {
            const std::filesystem::path path = unitFolder / unit;
            if (!std::filesystem::exists(path)) {
                return std::nullopt;
            }
            loaded[unit] = ReadFile(path);
        }
        return loaded[unit];
    }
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
        std::unique_lock lock(mutex_);
        ++showing_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });  // as a session bus slow to answer
        --showing_;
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

    // Show waits until Release while held.
    void Hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Whether a Show is waiting to be answered within 10 s.
    bool ShowWaits() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return showing_ > 0; });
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
    std::condition_variable changed_;
    bool held_ = false;
    int showing_ = 0;
    std::optional<std::string> failure_;
    std::uint32_t nextId_ = 1;
    std::vector<Shown> shown_;
    std::vector<ShownNotification> closed_;
};

}  // namespace telvanor::testing
