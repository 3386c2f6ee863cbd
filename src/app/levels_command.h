#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace telvanor {

// `telvanor levels check|solve|generate`: proves the floors file, shows a floor's shortest
// swipes, and makes a floors file from a seed. Returns the exit status: 0 on success, 1 when a
// floor fails the check or cannot be solved, 2 on bad arguments or a bad floors file.
int RunLevels(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace telvanor
