#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace telvanor {

// `telvanor sim`: the whole game without a window, driven by a script (or played by the
// solver with --autoplay), with a JSON line per event and per dump. Returns the exit status:
// 0 on success, 1 when the run fails, 2 on bad options or a bad script, 3 when a `solve`
// cannot finish its floor.
int RunSim(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace telvanor
