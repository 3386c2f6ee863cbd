#pragma once

#include <iosfwd>

#include "sim/sim_script.h"

namespace telvanor {

class SimSession;

// Exit statuses of `telvanor sim`.
inline constexpr int SIM_EXIT_OK = 0;
inline constexpr int SIM_EXIT_FAILED = 1;     // the run itself failed (a store write, ...)
inline constexpr int SIM_EXIT_BAD_INPUT = 2;  // bad options or a bad script line
inline constexpr int SIM_EXIT_UNSOLVED = 3;   // `solve` could not finish the floor
inline constexpr int SIM_EXIT_REFUSED = 3;    // `press` of a button that is hidden

// Plays a parsed script on the session, command by command: dump lines go to `out`, the
// reason a `solve` failed to `err` as "LINE: reason". Returns the exit status.
int RunSimScript(SimSession& session, const SimScript& script, std::ostream& out,
                 std::ostream& err);

}  // namespace telvanor
