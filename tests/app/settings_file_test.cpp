/*
 * Checks how the settings file is found, read and refused, and that a developer key is not
 * repeated in a message. Most tests pass text straight to ReadSettingsText, which gives either
 * settings or a list of errors; the second argument is only the name used in the messages.
 * ReadSettingsFile adds the question whether a missing file matters, and SettingsFileFrom works
 * out the default path from two folder names. The last test runs the whole command on a bad file
 * to show that it stops with status 2.
 */
#include "app/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace telvanor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* KEY = "AbCdEfGhIjKlMnOpQrStUv";  // 22 letters: the shape of a real key

TEST(SettingsFile, MissingKeysKeepTheBuildDefaults) {
    // Empty text is valid TOML with no keys, so it must give settings and not an error.
    const SettingsRead read = ReadSettingsText("", "settings.toml");
    // The checks below look inside `settings`, so the test has to stop when there are none. The
    // errors are printed to tell why.
    ASSERT_TRUE(read.settings) << ::testing::PrintToString(read.errors);
    const GameSettings defaults;
    EXPECT_EQ(read.settings->scene.privacyPolicyBaseAddress,
              ButtonHandler::DEFAULT_PRIVACY_POLICY_BASE_ADDRESS);
    EXPECT_EQ(read.settings->scene.services.appId, DEFAULT_APP_ID);
    EXPECT_EQ(read.settings->scene.services.callbackObjectName,
              DEFAULT_ATTRIBUTION_CALLBACK_OBJECT);
    EXPECT_EQ(read.settings->scene.services.developerKey, DEFAULT_ATTRIBUTION_DEVELOPER_KEY);
    EXPECT_EQ(read.settings->collectorAddress, DEFAULT_ANALYTICS_COLLECTOR);
}

TEST(SettingsFile, EveryKeyIsRead) {
    // Starts as a std::string because two literals and a pointer cannot be joined with +. One key
    // of each kind is set, so a value stored in the wrong field shows up below.
    const SettingsRead read = ReadSettingsText(std::string("[privacy]\n"
                                                           "baseAddress = \"https://a.example\"\n"
                                                           "[attribution]\n"
                                                           "developerKey = \"") +
                                                   KEY +
                                                   "\"\n"
                                                   "appId = \"com.example.window\"\n"
                                                   "callbackObject = \"Service Hub\"\n"
                                                   "[analytics]\n"
                                                   "collector = \"http://127.0.0.1:9/events\"\n",
                                               "s.toml");
    ASSERT_TRUE(read.settings) << ::testing::PrintToString(read.errors);
    EXPECT_EQ(read.settings->scene.privacyPolicyBaseAddress, "https://a.example");
    EXPECT_EQ(read.settings->scene.services.developerKey, KEY);
    EXPECT_EQ(read.settings->scene.services.appId, "com.example.window");
    EXPECT_EQ(read.settings->scene.services.callbackObjectName, "Service Hub");
    EXPECT_EQ(read.settings->collectorAddress, "http://127.0.0.1:9/events");
}

// Each bad file gives no settings and one message that names the file, the line and the key.
TEST(SettingsFile, ABadFileIsRefusedWithItsKeyAndLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[privacy]\nbaseAddress = \"ftp://x\"\n", "s.toml:2: privacy.baseAddress must be"},
        {"[privacy]\nbaseAddress = 3\n", "s.toml:2: privacy.baseAddress must be a text"},
        {"\n[attribution]\nappId = \"telvanor\"\n", "s.toml:3: attribution.appId must be"},
        {"[attribution]\ncallbackObject = \"a/b\"\n", "s.toml:2: attribution.callbackObject"},
        {"[analytics]\ncollector = \"http://a b\"\n", "s.toml:2: analytics.collector must be"},
        {"[analytics]\ncolector = \"http://a\"\n", "s.toml:2: unknown key 'analytics.colector'"},
        {"[sound]\nvolume = \"1\"\n", "s.toml:1: unknown table 'sound'"},
        {"privacy = \"x\"\n", "s.toml:1: 'privacy' must be a table"},
        {"[privacy\n", "s.toml:1: not valid TOML"},
    };
    for (const Case& c : cases) {
        const SettingsRead read = ReadSettingsText(c.text, "s.toml");
        EXPECT_FALSE(read.settings) << c.text;
        // The first error is read next, so the list must not be empty. It must also hold no second
        // one: the unknown table 'sound' is reported at its heading, without another complaint
        // about the key inside it.
        ASSERT_EQ(read.errors.size(), 1U) << c.text;
        EXPECT_THAT(read.errors[0], HasSubstr(c.message)) << c.text;
    }
}

// A developer key that is wrong, or on a line that does not parse, is never echoed.
TEST(SettingsFile, ABadDeveloperKeyIsNeverShown) {
    // Three ways to miss the shape of 22 letters: 9 characters, 22 with a dash among them, and 23.
    const std::vector<std::string> secrets = {"Xy7Secret", "AbCdEfGhIjKlMnOpQrSt-v",
                                              "AbCdEfGhIjKlMnOpQrStUvW"};
    for (const std::string& secret : secrets) {
        // The first form is valid TOML with a bad value. Without quotes, or with the closing one
        // left out, the line does not parse, and a parser's message that quotes the line would
        // give the key away.
        for (const std::string& text : {"[attribution]\ndeveloperKey = \"" + secret + "\"\n",
                                        "[attribution]\ndeveloperKey = " + secret + "\n",
                                        "[attribution]\ndeveloperKey = \"" + secret + "\n"}) {
            const SettingsRead read = ReadSettingsText(text, "s.toml");
            // On failure the test prints only the length, so its own log does not show the key
            // either.
            EXPECT_FALSE(read.settings) << "(a key of " << secret.size() << " characters)";
            ASSERT_EQ(read.errors.size(), 1U);
            EXPECT_THAT(read.errors[0], HasSubstr("s.toml:2:"));
            // Looks for the first five characters and not the whole key, so a shortened echo is
            // caught as well.
            EXPECT_THAT(read.errors[0], Not(HasSubstr(secret.substr(0, 5))));
        }
    }
}

TEST(SettingsFile, TheDefaultFileFollowsTheXdgRules) {
    // An absolute first folder is used as it stands. A relative one is ignored, as the XDG rules
    // ask, and the result falls back to .config in the home folder, as it does for null. With no
    // usable folder at all the path is empty.
    EXPECT_EQ(SettingsFileFrom("/x/conf", "/home/p"), "/x/conf/telvanor/settings.toml");
    EXPECT_EQ(SettingsFileFrom("relative", "/home/p"), "/home/p/.config/telvanor/settings.toml");
    EXPECT_EQ(SettingsFileFrom(nullptr, "/home/p"), "/home/p/.config/telvanor/settings.toml");
    EXPECT_EQ(SettingsFileFrom("", nullptr), "");
}

TEST(SettingsFile, OnlyANamedFileMustExist) {
    // The flag tells whether the user named the file. The default file may be absent, and the
    // settings then come out as for an empty file; a named file that is absent is an error, since
    // the user expects it to take effect.
    EXPECT_TRUE(ReadSettingsFile("/nonexistent/telvanor/settings.toml", false).settings);
    const SettingsRead named = ReadSettingsFile("/nonexistent/telvanor/settings.toml", true);
    EXPECT_FALSE(named.settings);
    EXPECT_THAT(named.errors.at(0), HasSubstr("no such settings file"));
}

// The game refuses to start on a bad file and says where, not what the key was.
TEST(SettingsFile, TheGameDoesNotStartOnABadFile) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("telvanor_settings_" + std::to_string(::getpid()) + ".toml");
    std::ofstream(file) << "[attribution]\ndeveloperKey = \"Xy7Secret\"\n";
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> args = {"--config", file.c_str()};
    EXPECT_EQ(RunCli(args, out, err), 2);
    // The file is removed before the checks on the messages. The path itself is still needed after
    // that, to build the expected text.
    std::filesystem::remove(file);
    EXPECT_THAT(err.str(), HasSubstr(file.string() + ":2: attribution.developerKey"));
    EXPECT_THAT(err.str(), HasSubstr("does not start"));
    // Both streams are searched together, so the key may turn up in neither, not even its first
    // five characters.
    EXPECT_THAT(err.str() + out.str(), Not(HasSubstr("Xy7Se")));
}

}  // namespace
}  // namespace telvanor
