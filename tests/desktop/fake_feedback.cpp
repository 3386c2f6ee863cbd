// A stand-in for libfeedback, for PhoneFeedback's tests: the calls the game makes, counted.
// FAKE_FEEDBACK_DAEMON=absent makes lfb_init fail as it does without feedbackd running.

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string lastEvent;
int triggered = 0;
int unreferenced = 0;
int live = 0;
}  // namespace

extern "C" {

int lfb_init(const char* appId, void** /*error*/) {
    const char* daemon = std::getenv("FAKE_FEEDBACK_DAEMON");
    if (daemon != nullptr && std::strcmp(daemon, "absent") == 0) {
        return 0;
    }
    return appId != nullptr && *appId != '\0' ? 1 : 0;
}
void lfb_uninit() {}
void* lfb_event_new(const char* event) {
    lastEvent = event;
    ++live;
    return &lastEvent;
}
int lfb_event_trigger_feedback(void* event, void** /*error*/) {
    ++triggered;
    return event == &lastEvent ? 1 : 0;
}
void g_object_unref(void* /*object*/) {
    ++unreferenced;
    --live;
}

// What the test reads back.
const char* fake_feedback_last_event() {
    return lastEvent.c_str();
}
int fake_feedback_triggered() {
    return triggered;
}
int fake_feedback_live_events() {
    return live;
}
}
