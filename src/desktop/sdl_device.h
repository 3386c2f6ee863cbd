#pragma once

#include <SDL.h>

#include "desktop/phone_feedback.h"
#include "platform/development_log.h"
#include "platform/device.h"

namespace telvanor {

// The desktop as the game's device: a vibration goes to a phone's feedback daemon when the
// system has one (PhoneFeedback), else a connected game controller rumbles, else nothing
// happens (quietly); the screen saver is held off while asked, and pages open in the system
// browser through `xdg-open`, started with the address as its one argument, never through a
// shell; a failure to start it goes to the development log.
class SdlDevice final : public Device {
  public:
    explicit SdlDevice(DevelopmentLog& log) : log_(log) {}
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;
    ~SdlDevice() override;

    void Vibrate() override;
    void KeepScreenAwake(bool on) override;
    void OpenUrl(std::string_view url) override;
    std::string AppVersion() const override;

    // Opens or forgets controllers as SDL reports them.
    void HandleEvent(const SDL_Event& event);

  private:
    DevelopmentLog& log_;
    PhoneFeedback feedback_;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace telvanor
