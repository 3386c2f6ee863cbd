#pragma once

namespace telvanor {

// A phone's haptics through its feedback daemon (feedbackd), by libfeedback when the system
// has it: the library is loaded at run time, so that the game needs neither it nor the daemon
// and a desktop without them plays as before. The game's vibration is the daemon's
// "button-pressed" event, which the phone's feedback theme plays as a short buzz (and which
// follows the phone's own quiet and vibration settings).
class PhoneFeedback {
  public:
    // Loads `library` (libfeedback's soname unless a test names another) and connects to the
    // daemon; without either, Vibrate does nothing and says so.
    explicit PhoneFeedback(const char* library = "libfeedback-0.0.so.0");
    PhoneFeedback(const PhoneFeedback&) = delete;
    PhoneFeedback& operator=(const PhoneFeedback&) = delete;
    ~PhoneFeedback();

    // Whether the daemon took the game's app id.
    bool Available() const { return ready_; }
    // Asks the daemon for the vibration; false when there is none or it refused.
    bool Vibrate();

  private:
    using Init = int (*)(const char* appId, void** error);
    using Uninit = void (*)();
    using EventNew = void* (*)(const char* event);
    using Trigger = int (*)(void* event, void** error);
    using Unref = void (*)(void* object);

    void* library_ = nullptr;
    bool ready_ = false;
    Uninit uninit_ = nullptr;
    EventNew eventNew_ = nullptr;
    Trigger trigger_ = nullptr;
    Unref unref_ = nullptr;
};

}  // namespace telvanor
