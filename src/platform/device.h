#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "telvanor/version.h"

namespace telvanor {

// What the game asks of the device itself, apart from input, sound and storage: a vibration,
// keeping the screen from dimming, opening a page in the system browser, and the app's
// version text. The development log is a port of its own (development_log.h).
class Device {
  public:
    virtual ~Device() = default;

    // One short vibration.
    virtual void Vibrate() = 0;
    // While on, the device never dims or locks the screen because nobody touches it.
    virtual void KeepScreenAwake(bool on) = 0;
    // Opens the web address in the system browser; the game goes on running.
    virtual void OpenUrl(std::string_view url) = 0;
    // The version text of the installed app, as the store lists it.
    virtual std::string AppVersion() const = 0;
};

// A device for tests and headless runs: does nothing and remembers what it was asked. Its
// version text is the build's unless a test sets another.
class RecordingDevice final : public Device {
  public:
    explicit RecordingDevice(std::string appVersion = APP_VERSION)
        : appVersion_(std::move(appVersion)) {}

    void Vibrate() override { ++vibrations_; }
    void KeepScreenAwake(bool on) override { keepAwakeCalls_.push_back(on); }
    void OpenUrl(std::string_view url) override { openedUrls_.emplace_back(url); }
    std::string AppVersion() const override { return appVersion_; }

    void SetAppVersion(std::string appVersion) { appVersion_ = std::move(appVersion); }
    int Vibrations() const { return vibrations_; }
    // Every KeepScreenAwake request in order.
    const std::vector<bool>& KeepAwakeCalls() const { return keepAwakeCalls_; }
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

  private:
    std::string appVersion_;
    int vibrations_ = 0;
    std::vector<bool> keepAwakeCalls_;
    std::vector<std::string> openedUrls_;
};

}  // namespace telvanor
