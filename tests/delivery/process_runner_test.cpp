/*
 * Runs real programs through SpawnProcessRunner and compares each ProcessResult with how the
 * program must have ended: started or not, exit status, output and problem text. A second runner
 * with a 200 ms limit meets a program that sleeps far longer. The last tests check two lookups,
 * CurrentExecutable against /proc and FindSystemProgram by bare names. The expected values need a
 * Linux system with /bin/sh, /bin/echo and /bin/sleep.
 */
#include "delivery/process_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "storage/storage_test_support.h"

namespace telvanor {
namespace {

TEST(SpawnProcessRunner, RunsAnArgumentListAndReportsHowItEnded) {
    struct Case {
        std::vector<std::string> arguments;
        bool started;
        int exitStatus;
        std::string output;   // "" for any
        std::string problem;  // part of it; "" for none
    };
    // An exit status of 3 is a result and no problem; -1 stands for no exit status at all, because
    // nothing started or because a signal ended the program, and `started` tells the two apart.
    const std::vector<Case> cases = {
        {{"/bin/sh", "-c", "echo said; echo complained >&2; exit 3"},
         true,
         3,
         "said\ncomplained\n",
         ""},
        // Every argument reaches the program as it is: nothing is read by a shell.
        {{"/bin/echo", "$(touch /tmp/x)", "; rm -rf ~", "a b"},
         true,
         0,
         "$(touch /tmp/x) ; rm -rf ~ a b\n",
         ""},
        {{"/no/such/program"}, false, -1, "", "cannot start /no/such/program"},
        {{"echo", "not by its absolute path"}, false, -1, "", "absolute path"},
        {{"/bin/sh", "-c", "kill -9 $$"}, true, -1, "", "ended by signal 9"},
    };
    SpawnProcessRunner runner;
    for (const Case& c : cases) {
        // One case has a single argument, so the second is read only where it exists.
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        const ProcessResult result = runner.Run(c.arguments);
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        if (!c.output.empty()) {
            EXPECT_EQ(result.output, c.output);
        }
        if (c.problem.empty()) {
            EXPECT_EQ(result.problem, "");
        } else {
            EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
        }
    }
}

TEST(SpawnProcessRunner, StopsAProgramThatOutlivesItsTimeout) {
    SpawnProcessRunner runner(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = runner.Run({"/bin/sleep", "30"});
    // Far below the 30 seconds of the sleep, yet loose enough for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_NE(result.problem.find("did not finish within 200 ms"), std::string::npos);
}

TEST(CurrentExecutable, IsThisTestProgramByItsAbsolutePath) {
    const std::filesystem::path self = CurrentExecutable();
    EXPECT_TRUE(self.is_absolute());
    // Compares the files themselves, so a symbolic link in the path does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
}

TEST(FindSystemProgram, LooksInTheSystemFoldersOnly) {
    EXPECT_EQ(FindSystemProgram("sh").parent_path().string().ends_with("bin"), true);
    EXPECT_TRUE(FindSystemProgram("telvanor-no-such-tool").empty());
}

}  // namespace
}  // namespace telvanor
