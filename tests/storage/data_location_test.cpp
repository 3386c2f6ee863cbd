/*
 * Checks how the place of the game's data is worked out from XDG_DATA_HOME and HOME. The table
 * test hands the values straight to DataDirectoryFrom, so it needs no change to the process. The
 * last test goes through DefaultDatabaseFile, which reads the real environment, so it sets the
 * variables with ScopedVariable, which restores them afterwards.
 */
#include "storage/data_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "storage/storage_error.h"

namespace telvanor {
namespace {

struct LocationCase {
    const char* xdgDataHome;  // nullptr: not set
    const char* home;
    const char* expected;  // nullptr: no usable place
};

TEST(DataDirectory, FollowsTheXdgRules) {
    const LocationCase cases[] = {
        {"/data/me", "/home/me", "/data/me/telvanor"},
        {"/data/me/", "/home/me", "/data/me/telvanor"},
        {nullptr, "/home/me", "/home/me/.local/share/telvanor"},
        {"", "/home/me", "/home/me/.local/share/telvanor"},
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        {"data", "/home/me", "/home/me/.local/share/telvanor"},
        {"/data/me", nullptr, "/data/me/telvanor"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
        {"data", "home/me", nullptr},
    };
    for (const LocationCase& c : cases) {
        // The null checks matter here: joining a null pointer to a std::string is undefined
        // behaviour.
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        if (c.expected == nullptr) {
            try {
                DataDirectoryFrom(c.xdgDataHome, c.home);
                ADD_FAILURE() << "expected a StorageError";
            } catch (const StorageError& error) {
                // The message has to name both variables, since setting either one would help the
                // player.
                EXPECT_NE(std::string(error.what()).find("XDG_DATA_HOME nor HOME"),
                          std::string::npos)
                    << error.what();
            }
        } else {
            // Both sides are normalized, so a doubled or trailing slash in the input does not
            // decide the result.
            EXPECT_EQ(DataDirectoryFrom(c.xdgDataHome, c.home).lexically_normal(),
                      std::filesystem::path(c.expected).lexically_normal());
        }
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
  public:
    // Keeps the name as a pointer, so it must outlive the object; the string literals used here
    // do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps over a later change.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    // Empty means the variable was not set, which differs from set to an empty string.
    std::optional<std::string> old_;
};

TEST(DataDirectory, DefaultDatabaseFileReadsTheEnvironment) {
    ScopedVariable home("HOME", "/home/player");
    {
        ScopedVariable xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(DefaultDatabaseFile(), std::filesystem::path("/srv/data/telvanor/telvanor.db"));
    }
    // Unset explicitly, or an XDG_DATA_HOME from the environment of the test run would win over
    // HOME.
    ScopedVariable xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DefaultDatabaseFile(),
              std::filesystem::path("/home/player/.local/share/telvanor/telvanor.db"));
}

}  // namespace
}  // namespace telvanor
