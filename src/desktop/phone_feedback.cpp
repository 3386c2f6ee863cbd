/*
 * Plays a short vibration through a feedback library loaded at run time, so that where the
 * library, one of its functions or its start-up fails, Vibrate just returns false.
 */
#include "desktop/phone_feedback.h"

#include <dlfcn.h>

#include "telvanor/service_settings_defaults.h"

namespace telvanor {

PhoneFeedback::PhoneFeedback(const char* library) {
    library_ = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        return;
    }
    // g_object_unref comes with the library's own GObject.
    const auto init = reinterpret_cast<Init>(dlsym(library_, "lfb_init"));
    uninit_ = reinterpret_cast<Uninit>(dlsym(library_, "lfb_uninit"));
    eventNew_ = reinterpret_cast<EventNew>(dlsym(library_, "lfb_event_new"));
    trigger_ = reinterpret_cast<Trigger>(dlsym(library_, "lfb_event_trigger_feedback"));
    unref_ = reinterpret_cast<Unref>(dlsym(library_, "g_object_unref"));
    // The library stays open on this path with ready_ unset; the destructor then closes it without
    // calling uninit_.
    if (init == nullptr || uninit_ == nullptr || eventNew_ == nullptr || trigger_ == nullptr ||
        unref_ == nullptr) {
        return;
    }
    ready_ = init(DEFAULT_APP_ID, nullptr) != 0;
}

PhoneFeedback::~PhoneFeedback() {
    // Must come before dlclose, which may unmap the code uninit_ points to.
    if (ready_) {
        uninit_();
    }
    if (library_ != nullptr) {
        dlclose(library_);
    }
}

bool PhoneFeedback::Vibrate() {
    if (!ready_) {
        return false;
    }
    void* event = eventNew_("button-pressed");
    if (event == nullptr) {
        return false;
    }
    const bool played = trigger_(event, nullptr) != 0;
    // Drops the reference eventNew_ gave, whether or not the trigger succeeded.
    unref_(event);
    return played;
}

}  // namespace telvanor
