/*
 * Runs two searches over a floor's move graph, one for traps and one for a way that cleans the
 * windows, and turns what they report into messages. CheckFloor fills in both results first; the
 * three checks then read them and append to the problems list, which stays empty on a pass. One
 * call can therefore report several reasons, in the order the checks run. The text helpers below
 * keep the wording of swipes and memory bounds in one place.
 */
#include "levels/floor_check.h"

#include "levels/move_graph.h"
#include "levels/replay.h"
#include "rules/catalogue.h"

namespace telvanor {

namespace {

// The first two outcomes return early, as there are no swipes to replay. Solved and Shortest both
// go on to the replay, so a way is played through even when its par is unproven.
void CheckSolution(const FloorLayout& layout, const SearchLimits& limits, FloorCheck& check) {
    const FloorSolution& solution = check.solution;
    switch (solution.outcome) {
        case SolveOutcome::Unfinishable:
            check.problems.push_back("no sequence of swipes cleans every window");
            return;
        case SolveOutcome::GaveUp:
            if (solution.outOfMemory) {
                // Set only when memory ran out; a search that stopped at its state limit fails
                // without this flag.
                check.tooLarge = true;
                check.problems.push_back(
                    "too large to check: no way to clean every window "
                    "found within " +
                    MemoryText(limits.maxBytes) + " (" + std::to_string(solution.statesStored) +
                    " states)");
                return;
            }
            check.problems.push_back("no way to clean every window found within " +
                                     std::to_string(solution.statesStored) + " states");
            return;
        case SolveOutcome::Solved:
            // Other than regular floors pass through here without a message, since a verified way
            // is enough for them. A regular floor with a bound of 12 and a way of 14 swipes fails
            // with "from 12 to 14 swipes".
            if (catalogue::IsRegularFloor(layout.number) && solution.outOfMemory) {
                check.tooLarge = true;
                check.problems.push_back(
                    "too large to prove its par within " + MemoryText(limits.maxBytes) +
                    ": the shortest way takes from " + std::to_string(solution.lowerBound) +
                    " to " + std::to_string(solution.swipes.size()) + " swipes");
            } else if (catalogue::IsRegularFloor(layout.number)) {
                check.problems.push_back("par not proven: the shortest way takes from " +
                                         std::to_string(solution.lowerBound) + " to " +
                                         std::to_string(solution.swipes.size()) + " swipes");
            }
            break;
        case SolveOutcome::Shortest:
            break;
    }
    const ReplayResult replay = ReplaySwipes(layout, solution.swipes);
    // The last swipe has to be the one that finishes the floor: for a way of 10 swipes, finishing
    // after 9 is a mismatch too.
    if (replay.finishedAfter != static_cast<int>(solution.swipes.size())) {
        check.problems.push_back("the solver's swipes " + SwipesText(solution.swipes) +
                                 " do not finish the floor when played");
    }
}

// This holds for epic floors as well: a par recorded there needs a proof, although CheckSolution
// accepts the floor without one. On a regular floor an unproven par adds a second message to the
// one from CheckSolution.
void CheckRecordedPar(const FloorLayout& layout, FloorCheck& check) {
    if (!layout.par || !check.solution.Finishable()) {
        return;
    }
    const int found = static_cast<int>(check.solution.swipes.size());
    if (check.solution.outcome != SolveOutcome::Shortest) {
        check.problems.push_back("recorded par " + std::to_string(*layout.par) +
                                 " cannot be proven: the shortest way takes from " +
                                 std::to_string(check.solution.lowerBound) + " to " +
                                 std::to_string(found) + " swipes");
    } else if (*layout.par != found) {
        check.problems.push_back("recorded par " + std::to_string(*layout.par) +
                                 ", but the shortest way takes " + std::to_string(found) +
                                 " swipes");
    }
}

// The floor's number plays no part here, so an epic floor must be proven free of traps like the
// rest, within its own limits.
void CheckTrapReport(const SearchLimits& limits, FloorCheck& check) {
    const TrapReport& traps = check.traps;
    if (traps.verdict == TrapVerdict::Trapped) {
        // No swipes into the trap means that the starting position is itself the trap.
        check.problems.push_back(traps.swipesIntoTrap.empty()
                                     ? "trapped from the start: some window can never be cleaned"
                                     : "a trap: after " + SwipesText(traps.swipesIntoTrap) +
                                           " the floor can no longer be finished");
    } else if (traps.verdict == TrapVerdict::Unproven && traps.outOfMemory) {
        check.tooLarge = true;
        check.problems.push_back("too large to rule out traps within " +
                                 MemoryText(limits.maxBytes) + ": the search stopped after " +
                                 std::to_string(traps.statesSearched) + " states");
    } else if (traps.verdict == TrapVerdict::Unproven) {
        check.problems.push_back("traps not ruled out: the search stopped after " +
                                 std::to_string(traps.statesSearched) + " states");
    }
}

}  // namespace

// Right leaves the switch for the final return, so every path yields a letter; with no default, a
// compiler can warn when a direction is added.
char SwipeLetter(SlideDirection swipe) {
    switch (swipe) {
        case SlideDirection::Up:
            return 'U';
        case SlideDirection::Down:
            return 'D';
        case SlideDirection::Left:
            return 'L';
        case SlideDirection::Right:
            break;
    }
    return 'R';
}

// Searches through SwipeLetter instead of keeping a second table, so the two cannot disagree. Case
// matters: 'u' gives nothing.
std::optional<SlideDirection> SwipeOfLetter(char letter) {
    for (SlideDirection swipe : SLIDE_DIRECTIONS) {
        if (SwipeLetter(swipe) == letter) {
            return swipe;
        }
    }
    return std::nullopt;
}

std::string SwipesText(const std::vector<SlideDirection>& swipes) {
    std::string text;
    for (SlideDirection swipe : swipes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += SwipeLetter(swipe);
    }
    return text;
}

// Only whole multiples are shortened, so no bound is rounded: 134217728 gives "128 MiB", 1572864
// stays "1572864 bytes".
std::string MemoryText(std::size_t bytes) {
    constexpr std::size_t MIB = std::size_t{1} << 20;
    return bytes % MIB == 0 ? std::to_string(bytes / MIB) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

SearchLimits CheckLimitsOf(int floor) {
    // Only the state limit changes for epic floors; the other limits, the memory bound among them,
    // keep their defaults.
    return catalogue::IsEpicFloor(floor) ? SearchLimits{.maxStates = EPIC_SEARCH_STATES}
                                         : SearchLimits{};
}

FloorCheck CheckFloor(const FloorLayout& layout) {
    return CheckFloor(layout, CheckLimitsOf(layout.number));
}

FloorCheck CheckFloor(const FloorLayout& layout, const SearchLimits& limits) {
    FloorCheck check;
    check.number = layout.number;
    check.rows = layout.grid.Rows();
    check.columns = layout.grid.Columns();
    check.windows = layout.grid.WindowCount();
    // Both searches share this graph, and each is given the full limits.
    const MoveGraph graph(layout);
    check.traps = CheckTraps(graph, limits);
    check.solution = SolveFloor(graph, limits);
    CheckSolution(layout, limits, check);
    CheckRecordedPar(layout, check);
    CheckTrapReport(limits, check);
    return check;
}

}  // namespace telvanor
