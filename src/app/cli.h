#pragma once

#include <cstdio>
#include <iosfwd>
#include <span>
#include <string_view>

namespace telvanor {

// The `telvanor` command line: parses the arguments, runs the chosen command and returns
// the process exit status. Output goes to `out`, messages about bad input to `err`.
int RunCli(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// After the command's last write: flushes `out` and the C stream `file` under it and returns the
// command's `status`, or, when the output could not all be written (a full disk, a closed
// pipe), says so on `err` and returns 1 (a status that was already a failure stays).
int CheckStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err);

}  // namespace telvanor
