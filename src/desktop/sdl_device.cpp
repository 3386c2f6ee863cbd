/*
 * Carries out the game's device requests on a desktop through SDL, the feedback daemon and
 * xdg-open. HandleEvent keeps at most one controller open in controller_, which Vibrate falls back
 * to when the daemon gives no buzz. The destructor closes whatever controller is still held.
 */
#include "desktop/sdl_device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <thread>

#include "telvanor/version.h"

extern char** environ;

namespace telvanor {

SdlDevice::~SdlDevice() {
    if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
    }
}

void SdlDevice::Vibrate() {
    if (feedback_.Vibrate()) {
        return;
    }
    if (controller_ != nullptr) {
        // Both motors at 0xC000 of 0xFFFF, about three quarters of full strength, for 120 ms.
        SDL_GameControllerRumble(controller_, 0xC000, 0xC000, 120);
    }
}

void SdlDevice::KeepScreenAwake(bool on) {
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlDevice::OpenUrl(std::string_view url) {
    std::string program = "xdg-open";
    std::string address(url);
    // argv needs writable, null-terminated strings, which a string_view does not promise, hence
    // the two local copies.
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno, so strerror is given failure itself.
    const int failure = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failure != 0) {
        log_.Warn("openurl failed: cannot start xdg-open: " + std::string(std::strerror(failure)));
        return;
    }
    // Reaps the browser launcher whenever it ends, so that no zombie is left behind.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

std::string SdlDevice::AppVersion() const {
    return APP_VERSION;
}

void SdlDevice::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED && controller_ == nullptr) {
        // Here which is a device index, while in the removal event it is an instance id; that is
        // why the branch below compares it with the open joystick's instance id.
        controller_ = SDL_GameControllerOpen(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller_ != nullptr &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) ==
                   event.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
}

}  // namespace telvanor
