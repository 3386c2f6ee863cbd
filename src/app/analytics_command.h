#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace telvanor {

// `telvanor analytics status|dump|flush`: the outbox's count, oldest event and dropped count;
// its events as JSON lines; a send of everything now to the collector of the settings. Returns
// the exit status: 0 on success, 1 when the outbox cannot be read or the collector did not take
// every event, 2 on bad arguments or a bad settings file.
int RunAnalytics(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace telvanor
