#pragma once

#include "platform/development_log.h"
#include "platform/device.h"

namespace telvanor {

// The phone or computer the page runs on: a vibration through navigator.vibrate where the
// browser has it, the screen kept on through a screen wake lock, web addresses opened in a
// new tab (the game goes on in its own), and the build's version text.
class WebDevice final : public Device {
  public:
    void Vibrate() override;
    void KeepScreenAwake(bool on) override;
    void OpenUrl(std::string_view url) override;
    std::string AppVersion() const override { return APP_VERSION; }
};

// The browser's console as the development log (console.log), one line a call.
class ConsoleDevelopmentLog final : public DevelopmentLog {
  public:
    void Write(std::string_view line) override;
};

}  // namespace telvanor
