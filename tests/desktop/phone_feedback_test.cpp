// A phone's vibration through libfeedback, loaded at run time: with the library and its
// daemon the game's vibration is the daemon's short "button-pressed" event (and the event is
// let go); without the daemon, without the library, or with a library that is not it,
// nothing happens and the window falls back to a controller's rumble.

#include "desktop/phone_feedback.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace telvanor {
namespace {

TEST(PhoneFeedbackTest, AVibrationGoesToTheDaemonOnlyWhenTheLibraryAndTheDaemonAreThere) {
    struct Case {
        const char* name;
        const char* library;
        bool daemon;
        bool vibrates;
    };
    const Case cases[] = {
        {"library and daemon", TELVANOR_FAKE_FEEDBACK, true, true},
        {"library without its daemon", TELVANOR_FAKE_FEEDBACK, false, false},
        {"no library", "libfeedback-not-there.so.0", true, false},
        {"another library", "libz.so.1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.daemon) {
            unsetenv("FAKE_FEEDBACK_DAEMON");
        } else {
            setenv("FAKE_FEEDBACK_DAEMON", "absent", 1);
        }
        PhoneFeedback feedback(c.library);
        EXPECT_EQ(feedback.Available(), c.vibrates);
        EXPECT_EQ(feedback.Vibrate(), c.vibrates);
        EXPECT_EQ(feedback.Vibrate(), c.vibrates);
    }
    unsetenv("FAKE_FEEDBACK_DAEMON");
    // What the daemon was asked for, read from the stand-in while it is loaded.
    PhoneFeedback feedback(TELVANOR_FAKE_FEEDBACK);
    void* fake = dlopen(TELVANOR_FAKE_FEEDBACK, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    const int before = reinterpret_cast<int (*)()>(dlsym(fake, "fake_feedback_triggered"))();
    ASSERT_TRUE(feedback.Vibrate());
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(fake, "fake_feedback_triggered"))(), before + 1);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char* (*)()>(dlsym(fake, "fake_feedback_last_event"))()),
        "button-pressed");
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(fake, "fake_feedback_live_events"))(), 0)
        << "an event was not let go";
    dlclose(fake);
}

}  // namespace
}  // namespace telvanor
