#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace telvanor::test {

// Runs the game binary with these arguments (no shell): its error output goes to `errFile`,
// its standard output to `outFile` (an existing file or device, opened for writing) when one
// is given. Returns its exit status, -1 when it could not start or had not exited within
// `deadline` (it is killed then, and the reason is the last line of `errFile`).
inline int RunGame(std::vector<std::string> args, const std::filesystem::path& errFile,
                   const std::filesystem::path& outFile = {},
                   std::chrono::duration<double> deadline = std::chrono::seconds(120)) {
    args.insert(args.begin(), TELVANOR_BINARY);
    ChildProcess game = ChildProcess::Run(args, {.out = outFile, .err = errFile});
    if (!game.Started()) {
        return -1;
    }
    if (const std::optional<int> status = game.WaitFor(deadline)) {
        return *status;
    }
    game.Kill();
    std::ofstream(errFile, std::ios::app)
        << "\n(the test killed the game: it had not exited after " << deadline.count() << " s)\n";
    return -1;
}

}  // namespace telvanor::test
