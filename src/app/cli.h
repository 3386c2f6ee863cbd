#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace telvanor {

// The `telvanor` command line: parses the arguments, runs the chosen command and returns
// the process exit status. Output goes to `out`, messages about bad input to `err`.
int RunCli(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace telvanor
