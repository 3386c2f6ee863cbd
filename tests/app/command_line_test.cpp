// The conventions every command of `telvanor` follows: GNU's long options, help on every
// command, and a name close to a mistyped one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/cli.h"
#include "app/data_files.h"

namespace telvanor {
namespace {

// What one run left behind. The two streams are kept apart so that a test can require one of them
// to be empty while it checks the other.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in the test's own process with fresh streams, so nothing carries over from an
// earlier run. The views borrow the strings of `args`, which stay alive until RunCli has returned.
Outcome RunWith(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(views, out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLineTest, EveryCommandAndSubcommandTakesHelpLongAndShort) {
    // The empty entry is the bare `telvanor`. The list is kept by hand, so a new command or
    // subcommand is tested only once it is added here.
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"levels"},
        {"levels", "check"},
        {"levels", "solve"},
        {"levels", "generate"},
        {"levels", "ways"},
        {"play"},
        {"sim"},
        {"analytics"},
        {"analytics", "status"},
        {"analytics", "dump"},
        {"analytics", "flush"},
        {"notify"},
    };
    for (const std::vector<std::string>& command : commands) {
        // Builds the name that the usage must open with: {"levels", "check"} becomes "telvanor
        // levels check", so help for the parent command would fail the test.
        std::string path = "telvanor";
        for (const std::string& word : command) {
            path += ' ' + word;
        }
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(path + ' ' + help);
            std::vector<std::string> args = command;
            args.emplace_back(help);
            const Outcome run = RunWith(args);
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.out.starts_with("Usage: " + path)) << run.out;
            EXPECT_NE(run.out.find("  -h, --help "), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(CommandLineTest, AMistypedNameGetsTheNearestOneAndAnUnlikeOneNone) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the whole line
    };
    // The prefix and the closing hint both name the command reached before the mistake: `sim
    // --fsp=30` is reported by "telvanor sim", and the option is quoted without its "=30". `--s`
    // begins three options of sim, so it is refused with the three names rather than taken as one
    // of them.
    const std::vector<Case> cases = {
        {{"--sise", "800x600"},
         "telvanor: unknown option '--sise' (did you mean --size?); see telvanor --help\n"},
        {{"levls"},
         "telvanor: unknown command 'levls' (did you mean levels?); see telvanor --help\n"},
        {{"sim", "--fsp=30"},
         "telvanor sim: unknown option '--fsp' (did you mean --fps?); see telvanor sim --help\n"},
        {{"levels", "chek"},
         "telvanor levels: unknown command 'chek' (did you mean check?); see telvanor levels "
         "--help\n"},
        {{"analytics", "stauts"},
         "telvanor analytics: unknown command 'stauts' (did you mean status?); see telvanor "
         "analytics --help\n"},
        {{"frobnicate"}, "telvanor: unknown command 'frobnicate'; see telvanor --help\n"},
        {{"sim", "--s", "1"},
         "telvanor sim: '--s' could be --script, --seed or --screen; see telvanor sim --help\n"},
        {{"sim", "--trace=yes"}, "telvanor sim: --trace takes no value; see telvanor sim --help\n"},
        {{"sim", "--fps"}, "telvanor sim: --fps needs a value (N); see telvanor sim --help\n"},
        {{"-x"}, "telvanor: unknown option '-x'; see telvanor --help\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Outcome run = RunWith(c.args);
        // A mistake in the arguments is status 2 with nothing on standard output, so a script
        // reading that output never takes the message for a result.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
    }
}

TEST(CommandLineTest, AValueGoesAfterAnEqualsSignOrAsTheNextWordAndAbbreviationsWork) {
    const std::string floors = ShippedFloorsFile().string();
    // This run is the reference for the other spellings, so the test stops here if it fails:
    // comparing against a failed run would prove nothing.
    const Outcome apart = RunWith({"levels", "solve", "3", "--floors", floors});
    ASSERT_EQ(apart.status, 0) << apart.err;
    EXPECT_NE(apart.out.find("floor 3:"), std::string::npos);
    // The spellings are a value after an equals sign, an abbreviated name, and `--` before the
    // number. The first and last also put the option ahead of the floor number, where the
    // reference has it behind.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"levels", "solve", "--floors=" + floors, "3"},
             {"levels", "solve", "--fl", floors, "3"},
             {"levels", "solve", "--floors=" + floors, "--", "3"},
         }) {
        SCOPED_TRACE(args[2]);
        const Outcome run = RunWith(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, apart.out);
    }
}

TEST(CommandLineTest, AfterTwoDashesAWordThatLooksLikeAnOptionIsAnArgument) {
    const Outcome run = RunWith({"levels", "check", "--", "--no-such-floors.txt"});
    // The file does not exist, so the run fails either way, and status 2 alone would not tell a
    // missing file from a refused option. The name in the message together with the absence of
    // "unknown option" does.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--no-such-floors.txt"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
}

TEST(CommandLineTest, NearestOnlyNamesASlipOfAKeyOrTwo) {
    const std::vector<std::string_view> names = {"size", "seconds", "screenshot", "script"};
    // One wrong letter is near enough, and so are two swapped neighbours as in "secnods". "x" and
    // "frobnicate" are far from the four names, and the result is then empty instead of the least
    // bad match.
    EXPECT_EQ(Nearest("sise", names), "size");
    EXPECT_EQ(Nearest("secnods", names), "seconds");
    EXPECT_EQ(Nearest("scirpt", names), "script");
    EXPECT_EQ(Nearest("x", names), "");
    EXPECT_EQ(Nearest("frobnicate", names), "");
}

}  // namespace
}  // namespace telvanor
