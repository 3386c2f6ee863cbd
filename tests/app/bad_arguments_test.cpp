// Every command of `telvanor` given bad arguments: exit status 2, nothing on standard output,
// and one line on standard error that names the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace telvanor {
namespace {

// The parent of MISSING_DATABASE and the path the last check looks for. It must be absent before
// the test starts, or that check fails whatever the commands did.
constexpr std::string_view MISSING_FOLDER = "/tmp/telvanor-no-such-folder";
// Lies inside the absent folder, so a command that creates parent folders on its way to opening
// the file would leave MISSING_FOLDER behind to be found.
constexpr std::string_view MISSING_DATABASE = "/tmp/telvanor-no-such-folder/telvanor.db";
// The macro must expand to a string literal, since it is joined to the rest of the path by literal
// concatenation.
constexpr std::string_view BAD_SCRIPT = TELVANOR_SOURCE_DIR "/tests/sim/scripts/bad_line.sim";
constexpr std::string_view BAD_SCRIPT_LINE =
    TELVANOR_SOURCE_DIR "/tests/sim/scripts/bad_line.sim:3: unknown ";

// Far more swipes than the headless shortcut takes, refused before anything runs.
const std::string TOO_MANY_SWIPES(100'000, 'L');

// Runs a table of argument lists through RunCli inside this process, with string streams in place
// of the real outputs. The rows share one test, so a new bad argument needs a new row and nothing
// else.
TEST(BadArgumentsTest, EveryCommandAnswersWithOneLineAndStatusTwo) {
    struct Case {
        // The arguments as they follow the program's name. They are views, so the text must
        // outlive the table: literals and TOO_MANY_SWIPES do, while a temporary std::string
        // written into a row would dangle.
        std::vector<std::string_view> args;
        // The colon and space belong to the prefix: "telvanor: " does not match a line that starts
        // with "telvanor levels: ", so a complaint from the wrong command fails the row.
        std::string_view begins;  // how the line starts
    };
    // Grouped by command. The rows mix unknown words, options left without a value, values that
    // are malformed or out of range, and options that are refused together or alone.
    const std::vector<Case> cases = {
        {{"--no-such-option"}, "telvanor: "},
        {{"frobnicate"}, "telvanor: "},
        {{"--config"}, "telvanor: "},
        {{"levels"}, "telvanor levels: "},
        {{"levels", "frobnicate"}, "telvanor levels: "},
        {{"levels", "check", "a.txt", "b.txt"}, "telvanor levels: "},
        {{"levels", "solve"}, "telvanor levels: "},
        {{"levels", "solve", "first"}, "telvanor levels: "},
        {{"levels", "solve", "1", "--floors"}, "telvanor levels: "},
        {{"levels", "solve", "1", "--bogus", "x"}, "telvanor levels: "},
        {{"levels", "generate"}, "telvanor levels: "},
        {{"levels", "generate", "--seed", "abc"}, "telvanor levels: "},
        {{"levels", "generate", "--seed", "1", "--out"}, "telvanor levels: "},
        {{"sim", "--bogus"}, "telvanor sim: "},
        {{"sim", "--fps"}, "telvanor sim: "},
        {{"sim", "--fps", "0"}, "telvanor sim: "},
        {{"sim", "--fps", "60x"}, "telvanor sim: "},
        {{"sim", "--seed", "-1"}, "telvanor sim: "},
        {{"sim", "--now", "noon"}, "telvanor sim: "},
        {{"sim", "--pref", "currentFloor"}, "telvanor sim: "},
        {{"sim", "--pref", "currentFloor=1.5"}, "telvanor sim: "},
        {{"sim", "--screen", "1080"}, "telvanor sim: "},
        {{"sim", "--screen", "0x1920"}, "telvanor sim: "},
        {{"sim", "--data-dir", ""}, "telvanor sim: "},
        {{"sim", "--through", "3"}, "telvanor sim: "},
        {{"sim", "--autoplay", "--through", "0"}, "telvanor sim: "},
        {{"sim", "--autoplay", "--script", "x.sim"}, "telvanor sim: "},
        {{"sim", "--script", "/no/such/script.sim"}, "telvanor sim: "},
        {{"play", "--bogus", "x"}, "telvanor play: "},
        {{"play", "--size"}, "telvanor play: "},
        {{"play", "--size", "10x10"}, "telvanor play: "},
        {{"play", "--floor", "0"}, "telvanor play: "},
        {{"play", "--seconds", "-1"}, "telvanor play: "},
        {{"play", "--swipes", "LRX"}, "telvanor play: "},
        {{"play", "--script", "a.sim"}, "telvanor play: "},
        {{"play", "--floor", "3"}, "telvanor play: "},
        {{"play", "--screenshot", "a.png", "--script", ""}, "telvanor play: "},
        {{"play", "--screenshot", "a.png", "--script", "a.sim", "--swipes", "L"},
         "telvanor play: "},
        {{"play", "--screenshot", "a.png", "--script", "a.sim", "--seconds", "3"},
         "telvanor play: "},
        {{"play", "--screenshot", "a.png", "--script", "/no/such/dir/a.sim"}, "telvanor play: "},
        {{"play", "--screenshot", "a.png", "--swipes", TOO_MANY_SWIPES}, "telvanor play: "},
        // A bad line is refused before any window opens, under the file's name.
        {{"play", "--screenshot", "a.png", "--script", BAD_SCRIPT}, BAD_SCRIPT_LINE},
        {{"analytics"}, "telvanor analytics: "},
        {{"analytics", "frobnicate"}, "telvanor analytics: "},
        {{"analytics", "status", "--bogus", "x"}, "telvanor analytics: "},
        {{"analytics", "status", "--config"}, "telvanor analytics: "},
        // A mistyped database path: no folder and no new file made for it.
        {{"analytics", "status", "--database", MISSING_DATABASE}, "telvanor analytics: "},
        {{"analytics", "dump", "--database", MISSING_DATABASE}, "telvanor analytics: "},
        {{"analytics", "flush", "--database", MISSING_DATABASE}, "telvanor analytics: "},
        {{"notify"}, "telvanor notify: "},
        {{"notify", "--deliver"}, "telvanor notify: "},
        {{"notify", "--deliver", "soon"}, "telvanor notify: "},
        {{"notify", "--deliver", "1111x"}, "telvanor notify: "},
        {{"notify", "--deliver", "99999999999"}, "telvanor notify: "},
        {{"notify", "--database", "x.db"}, "telvanor notify: "},
        {{"notify", "--deliver", "1", "--bogus", "x"}, "telvanor notify: "},
    };
    for (const Case& c : cases) {
        // A space follows every argument, so an empty one still shows in the trace, as two spaces
        // in a row after "--data-dir".
        std::string joined;
        for (std::string_view arg : c.args) {
            joined += std::string(arg) + ' ';
        }
        // Adds the row's arguments to a failure reported during this pass; without it the failures
        // of different rows would look alike.
        SCOPED_TRACE(joined);
        // New streams for each row keep one command's output from being counted against the next.
        std::ostringstream out;
        std::ostringstream err;
        // EXPECT rather than ASSERT, so a row that fails does not hide the results of the rows
        // after it.
        EXPECT_EQ(RunCli(c.args, out, err), 2);
        EXPECT_EQ(out.str(), "");
        const std::string message = err.str();
        // Counts line ends, so a message without its final newline fails just as one spread over
        // two lines does.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE(message.starts_with(c.begins)) << message;
    }
    // Checked after the loop, once the rows that name MISSING_DATABASE have all run.
    EXPECT_FALSE(std::filesystem::exists(MISSING_FOLDER));
}

}  // namespace
}  // namespace telvanor
