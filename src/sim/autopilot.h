#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "rules/slide_rule.h"

namespace telvanor {

class SimSession;

// How a solve or a whole autoplay ended: success, or why not.
struct AutopilotResult {
    bool ok = true;
    std::string message;  // when not ok
    int swipes = 0;
};

// The swipes that finish the floor in "currentFloor" from the scene's state now: where the
// cleaner hangs and which windows are clean. From the floor's untouched start that is the
// solver's shortest way; from anywhere else the nearest move that cleans a dirty window, again
// and again. Nothing when the floor cannot be finished from here; `why` says what is wrong.
// The shortest way from the start is the session's known way for the floor when it fits the
// floor's layout (SimOptions::ways), else the solver's.
std::optional<std::vector<SlideDirection>> PlanFromScene(SimSession& session, std::string& why);

// The script's `solve`: waits until the cleaner hangs still on the floor ready for swipes,
// plays the planned swipes one after another, each once the move before it has ended (planning
// again if a move ends elsewhere than planned), and returns in the frame in which the floor
// counts as finished: "currentFloor" has moved on.
AutopilotResult SolveCurrentFloor(SimSession& session);

// The solver's way from a floor's untouched start is kept for the rest of the process, so a
// floor met again (the soak's play-throughs, a benchmark's) is not solved again; this forgets
// every kept way.
void ForgetKnownWays();

// What `telvanor sim --autoplay` plays.
struct AutoplayOptions {
    // Stop once this floor has been finished (0: play to the end of the game).
    int throughFloor = 0;
    // One line per floor as it is finished; nothing when null.
    std::ostream* report = nullptr;
};

struct AutoplayResult : AutopilotResult {
    std::vector<int> floorsPlayed;  // in the order they were finished
};

// Plays from wherever the run stands, as a player would: Play on the home screen, the
// solver's swipes, Next in each win dialog, until the floors run out (or `throughFloor` is
// done).
AutoplayResult Autoplay(SimSession& session, const AutoplayOptions& options);

}  // namespace telvanor
