#include "levels/trap_check.h"

#include <algorithm>
#include <cstdint>

#include "levels/search_space.h"

namespace telvanor {

namespace {

constexpr std::size_t MAX_MOVES = 4;

// Every state reachable from the start, breadth first, with the moves between them.
template <std::size_t WORDS>
struct ReachableStates {
    StateTable<PlayState<WORDS>> table;
    std::vector<std::uint32_t> parent;
    std::vector<SlideDirection> swipe;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;  // (from, to)
    bool complete = false;
    bool outOfMemory = false;

    // A state with its share of the table, its parent and swipe, its moves, and the moves
    // turned round to find the states that can finish (StatesThatCanFinish).
    static constexpr std::size_t BYTES_PER_STATE =
        sizeof(PlayState<WORDS>) + StateTable<PlayState<WORDS>>::SLOT_BYTES_PER_STATE +
        sizeof(std::uint32_t) + sizeof(SlideDirection) +
        MAX_MOVES * (sizeof(std::pair<std::uint32_t, std::uint32_t>) + sizeof(std::uint32_t)) +
        3 * sizeof(std::uint32_t) + 1;  // the counts, the cursors, the to-do list, the verdict
};

template <std::size_t WORDS>
ReachableStates<WORDS> ExploreStates(const SearchSpace<WORDS>& space, const SearchLimits& limits) {
    ReachableStates<WORDS> found;
    const StateBudget budget = StatesWithin(limits, ReachableStates<WORDS>::BYTES_PER_STATE);
    // Taken at once, so that nothing is copied as it grows; memory not reached is not touched.
    const std::size_t room = budget.states + MAX_MOVES + 1;
    found.table.Reserve(room);
    found.parent.reserve(room);
    found.swipe.reserve(room);
    found.moves.reserve(room * MAX_MOVES);
    found.table.Insert(space.StartState());
    found.parent.push_back(0);
    found.swipe.push_back(SlideDirection::Up);
    for (std::uint32_t at = 0; at < found.table.Size(); ++at) {
        const PlayState<WORDS> state = found.table[at];
        if (space.IsFinished(state.clean)) {
            continue;  // the floor ends here
        }
        for (const MaskedMove<WORDS>& move : space.MovesFrom(state.position)) {
            auto [next, added] = found.table.Insert({state.clean | move.swept, move.to});
            if (added) {
                found.parent.push_back(at);
                found.swipe.push_back(move.direction);
            }
            found.moves.push_back({at, next});
        }
        if (found.table.Size() > budget.states) {
            found.outOfMemory = budget.fromBytes;
            return found;
        }
    }
    found.complete = true;
    return found;
}

// Which states can still reach a finished one.
template <std::size_t WORDS>
std::vector<bool> StatesThatCanFinish(const SearchSpace<WORDS>& space,
                                      const ReachableStates<WORDS>& states) {
    const std::size_t count = states.table.Size();
    // The moves into each state, as one list ordered by target: into[first[to] .. first[to+1]).
    std::vector<std::uint32_t> first(count + 1, 0);
    for (auto [from, to] : states.moves) {
        ++first[to + 1];
    }
    for (std::size_t at = 0; at < count; ++at) {
        first[at + 1] += first[at];
    }
    std::vector<std::uint32_t> into(states.moves.size());
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (auto [from, to] : states.moves) {
            into[next[to]++] = from;
        }
    }
    std::vector<bool> canFinish(count, false);
    std::vector<std::uint32_t> todo;
    for (std::uint32_t at = 0; at < count; ++at) {
        if (space.IsFinished(states.table[at].clean)) {
            canFinish[at] = true;
            todo.push_back(at);
        }
    }
    while (!todo.empty()) {
        std::uint32_t at = todo.back();
        todo.pop_back();
        for (std::uint32_t i = first[at]; i < first[at + 1]; ++i) {
            const std::uint32_t from = into[i];
            if (!canFinish[from]) {
                canFinish[from] = true;
                todo.push_back(from);
            }
        }
    }
    return canFinish;
}

template <std::size_t WORDS>
TrapReport SearchEveryState(const MoveGraph& graph, const SearchLimits& limits) {
    SearchSpace<WORDS> space(graph);
    ReachableStates<WORDS> states = ExploreStates(space, limits);
    TrapReport report;
    report.statesSearched = states.table.Size();
    report.outOfMemory = states.outOfMemory;
    if (!states.complete) {
        return report;
    }
    const std::vector<bool> canFinish = StatesThatCanFinish(space, states);
    // Breadth-first order: the first trap found is one of the nearest to the start.
    auto trap = std::find(canFinish.begin(), canFinish.end(), false);
    if (trap == canFinish.end()) {
        report.verdict = TrapVerdict::TrapFree;
        report.proof = TrapProof::EveryState;
        return report;
    }
    report.verdict = TrapVerdict::Trapped;
    for (auto at = static_cast<std::uint32_t>(trap - canFinish.begin()); at != 0;
         at = states.parent[at]) {
        report.swipesIntoTrap.push_back(states.swipe[at]);
    }
    std::reverse(report.swipesIntoTrap.begin(), report.swipesIntoTrap.end());
    return report;
}

}  // namespace

TrapReport CheckTraps(const MoveGraph& graph, const SearchLimits& limits) {
    TrapReport report;
    if (graph.Start() < 0 || !graph.EveryWindowSweepable()) {
        report.verdict = TrapVerdict::Trapped;
        return report;
    }
    if (graph.StopsStronglyConnected()) {
        report.verdict = TrapVerdict::TrapFree;
        report.proof = TrapProof::StronglyConnected;
        return report;
    }
    return WithWindowSetFor(graph.WindowCount(), [&]<std::size_t WORDS>() {
        return SearchEveryState<WORDS>(graph, limits);
    });
}

}  // namespace telvanor
