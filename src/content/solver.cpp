/*
 * Finds a swipe route that finishes a floor and reports how much is proven about its length.
 * Greedy quickly builds some route, whose length then caps ShortestSearch, an A* search over pairs
 * of clean windows and position, guided by DisjointDirtBound. Solve combines the two: a shorter
 * route replaces the greedy one, an exhausted search proves the greedy one shortest, and a full
 * state table leaves it unproven. The public functions answer floors with no start or a single
 * window themselves and let WithWindowSetFor choose the set size for the rest.
 */
#include "content/solver.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>

#include "content/search_space.h"

namespace telvanor {

namespace {

// A floor whose only window is the start is finished by one swipe down: the downward sweep
// always walks the cleaner's own cell, whether the slide moves or not.
const std::vector<SlideDirection> START_ONLY_ROUTE = {SlideDirection::Down};

// The largest value Node::h can hold. Solve also uses it as the cap when there is no greedy route,
// so a state with this bound always reaches the cap and is never queued.
constexpr int NO_BOUND = std::numeric_limits<std::uint16_t>::max();

// A lower bound on the swipes still needed: a set of dirty windows no two of which a single
// move can clean. Each needs a move of its own. The move that first cleans a window never
// starts on it (standing on a window means it was swept on arrival), so moves starting on a
// window do not count for it.
template <std::size_t WORDS>
class DisjointDirtBound {
  public:
    // Lists, for each window, the moves that could be the first to clean it, counting only moves
    // from stops reachable from the start.
    explicit DisjointDirtBound(const SearchSpace<WORDS>& space) {
        const MoveGraph& graph = space.Graph();
        const std::vector<bool> stops = graph.StopsReachableFromStart();
        movesCleaning_.resize(static_cast<std::size_t>(graph.WindowCount()));
        int moveId = 0;
        for (int from = 0; from < graph.WindowCount(); ++from) {
            for (const MoveGraph::Move& move : graph.MovesFrom(from)) {
                if (stops[static_cast<std::size_t>(from)]) {
                    for (int window : move.swept) {
                        if (window != from) {
                            movesCleaning_[static_cast<std::size_t>(window)].push_back(moveId);
                        }
                    }
                }
                // Moves from unreachable stops use up a number too, but no window lists them, so
                // their slots in taken_ stay false.
                ++moveId;
            }
        }
        taken_.assign(static_cast<std::size_t>(moveId), false);
        // Windows with few cleaning moves first: they clash with fewer others.
        for (int window = 0; window < graph.WindowCount(); ++window) {
            order_.push_back(window);
        }
        // The order affects only how tight the bound is, not whether it holds. A stable sort keeps
        // ties in window order, so the bound does not depend on the library's sort.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return movesCleaning_[static_cast<std::size_t>(a)].size() <
                   movesCleaning_[static_cast<std::size_t>(b)].size();
        });
    }

    // NO_BOUND when some dirty window cannot be cleaned at all.
    int operator()(const WindowSet<WORDS>& clean) const {
        // Walks the dirty windows and counts each one that shares no move with those already
        // counted. If A is cleaned by move 1, B by moves 1 and 2, and C by move 3, then A and C
        // count, B clashes, and the bound is 2.
        int count = 0;
        bool impossible = false;
        for (int window : order_) {
            if (clean.Has(window)) {
                continue;
            }
            const std::vector<int>& moves = movesCleaning_[static_cast<std::size_t>(window)];
            // A window without moves never clashes, so it is counted, but the flag overrides the
            // count at the end. The loop carries on instead of returning, so the scratch below is
            // always reset.
            impossible = impossible || moves.empty();
            bool clashes = std::any_of(moves.begin(), moves.end(), [&](int move) {
                return taken_[static_cast<std::size_t>(move)];
            });
            if (!clashes) {
                ++count;
                for (int move : moves) {
                    taken_[static_cast<std::size_t>(move)] = true;
                    takenList_.push_back(move);
                }
            }
        }
        // The next call needs taken_ all false. Undoing only the marks that were set avoids
        // clearing an entry for every move of the floor on each call.
        for (int move : takenList_) {
            taken_[static_cast<std::size_t>(move)] = false;
        }
        takenList_.clear();
        return impossible ? NO_BOUND : count;
    }

  private:
    std::vector<std::vector<int>> movesCleaning_;  // by window: the moves that may first clean it
    std::vector<int> order_;
    // Written by the const call operator, so one object must not be called from two threads at
    // once.
    mutable std::vector<bool> taken_;  // scratch, by move
    mutable std::vector<int> takenList_;
};

// The shortest way from `from` to a move that cleans a dirty window, preferring the move that
// cleans most; appends the swipes and applies them.
template <std::size_t WORDS>
bool GreedyStep(const SearchSpace<WORDS>& space, PlayState<WORDS>& state,
                std::vector<SlideDirection>& swipes) {
    // Searches breadth first, one level of stops at a time. In cameFrom, -1 marks a stop not yet
    // seen; the start is its own predecessor, so it is not entered again. When nothing can be
    // cleaned, the state and swipes are left untouched.
    const int windows = space.Graph().WindowCount();
    std::vector<int> cameFrom(static_cast<std::size_t>(windows), -1);
    std::vector<SlideDirection> cameBy(static_cast<std::size_t>(windows), SlideDirection::Up);
    std::vector<int> level{state.position};
    cameFrom[static_cast<std::size_t>(state.position)] = state.position;
    while (!level.empty()) {
        const MaskedMove<WORDS>* best = nullptr;
        int bestFrom = -1;
        int bestGain = 0;
        std::vector<int> next;
        for (int at : level) {
            for (const MaskedMove<WORDS>& move : space.MovesFrom(at)) {
                int gain = (state.clean | move.swept).Count() - state.clean.Count();
                // With bestGain starting at 0, a move that cleans nothing new is never chosen, and
                // ties go to the first move met. The whole level is compared before one is taken.
                if (gain > bestGain) {
                    best = &move;
                    bestFrom = at;
                    bestGain = gain;
                }
                if (cameFrom[static_cast<std::size_t>(move.to)] < 0) {
                    cameFrom[static_cast<std::size_t>(move.to)] = at;
                    cameBy[static_cast<std::size_t>(move.to)] = move.direction;
                    next.push_back(move.to);
                }
            }
        }
        if (best != nullptr) {
            std::vector<SlideDirection> path;
            // Walks back from the chosen stop, so the swipes come out last first: for a way 4, 7,
            // 9 it collects the swipe into 9, then the one into 7. They are therefore appended in
            // reverse.
            for (int at = bestFrom; at != state.position;
                 at = cameFrom[static_cast<std::size_t>(at)]) {
                path.push_back(cameBy[static_cast<std::size_t>(at)]);
            }
            swipes.insert(swipes.end(), path.rbegin(), path.rend());
            swipes.push_back(best->direction);
            // The swipes leading here need no update of their own: they start on earlier levels,
            // where no move cleaned anything new, or the search would have ended there.
            state.clean |= best->swept;
            state.position = best->to;
            return true;
        }
        level = std::move(next);
    }
    return false;
}

// Each step cleans at least one more window, so the loop ends. No result does not prove the floor
// unfinishable, because an earlier step may have led into a dead end; Solve still searches in that
// case.
template <std::size_t WORDS>
std::optional<std::vector<SlideDirection>> Greedy(const SearchSpace<WORDS>& space) {
    PlayState<WORDS> state = space.StartState();
    std::vector<SlideDirection> swipes;
    while (!space.IsFinished(state.clean)) {
        if (!GreedyStep(space, state, swipes)) {
            return std::nullopt;
        }
    }
    return swipes;
}

// The A* search proper, looking only for routes shorter than `shorterThan`.
template <std::size_t WORDS>
class ShortestSearch {
  public:
    ShortestSearch(const SearchSpace<WORDS>& space, const SearchLimits& limits)
        : space_(space), bound_(space), limits_(limits) {}

    enum class Result { Found, NoneShorter, OutOfRoom };

    // Takes states from the lowest non-empty bucket of g + h until a route is found or only
    // buckets at the cap or above remain. An object serves one run: on a second, the start state
    // would already be in the table and would not be queued.
    Result Run(int shorterThan) {
        Add(space_.StartState(), NO_PARENT, SlideDirection::Up, 0, shorterThan);
        while (true) {
            while (level_ < buckets_.size() && buckets_[level_].empty()) {
                ++level_;
            }
            if (level_ >= buckets_.size() || static_cast<int>(level_) >= shorterThan) {
                return Result::NoneShorter;
            }
            // Copied out and popped before Expand, which can add to this bucket or reallocate the
            // buckets.
            auto [node, g] = buckets_[level_].back();
            buckets_[level_].pop_back();
            // Reaching a state more cheaply queues it again and leaves the old entry behind. An
            // entry made at g 5 is skipped once the node says 4.
            if (g == nodes_[node].g && Expand(node, shorterThan)) {
                return Result::Found;
            }
            // Checked after a whole expansion, so the table can pass the limit by the successors
            // of one state.
            if (table_.Size() > limits_.maxStates) {
                return Result::OutOfRoom;
            }
        }
    }

    std::vector<SlideDirection> Route() const { return route_; }
    // Every route not yet ruled out needs at least this many swipes.
    int LowerBound() const { return static_cast<int>(level_); }
    std::size_t StatesStored() const { return table_.Size(); }
    int StartBound() const { return bound_(space_.StartState().clean); }

  private:
    // Marks the start node, where RouteTo stops. The start's swipe is therefore a filler that no
    // route contains.
    static constexpr std::uint32_t NO_PARENT = 0xFFFFFFFFU;

    struct Node {
        std::uint32_t parent;
        SlideDirection swipe;
        std::uint16_t g;
        std::uint16_t h;
    };
    struct Entry {
        std::uint32_t node;
        std::uint16_t g;
    };

    // True when a move from `node` finishes the floor.
    bool Expand(std::uint32_t node, int shorterThan) {
        // A copy, because Add inserts into table_ while the loop still uses this state.
        const PlayState<WORDS> state = table_[node];
        const int g = nodes_[node].g + 1;
        for (const MaskedMove<WORDS>& move : space_.MovesFrom(state.position)) {
            PlayState<WORDS> next{state.clean | move.swept, move.to};
            if (space_.IsFinished(next.clean)) {
                // With h >= 1 on every unfinished state, g here is at most the level being
                // expanded, which no route undercuts: this route is a shortest one.
                route_ = RouteTo(node);
                route_.push_back(move.direction);
                return true;
            }
            Add(next, node, move.direction, g, shorterThan);
        }
        return false;
    }

    // Records a new state, or a cheaper way to a known one, and queues it if it can still beat the
    // cap. A way that is no cheaper is dropped.
    void Add(const PlayState<WORDS>& state, std::uint32_t parent, SlideDirection swipe, int g,
             int shorterThan) {
        auto [node, added] = table_.Insert(state);
        if (added) {
            // nodes_ runs parallel to table_, so this relies on Insert numbering new states
            // consecutively from 0. The bound depends only on the clean windows, so it is computed
            // once and kept when a cheaper way turns up.
            nodes_.push_back({parent, swipe, static_cast<std::uint16_t>(g),
                              static_cast<std::uint16_t>(bound_(state.clean))});
        } else if (g < nodes_[node].g) {
            nodes_[node].parent = parent;
            nodes_[node].swipe = swipe;
            nodes_[node].g = static_cast<std::uint16_t>(g);
        } else {
            return;
        }
        const int f = g + nodes_[node].h;
        // With a cap of 7, a state at g 4 and h 3 cannot lead to a shorter route and is not
        // queued. It stays in the table, and a later arrival at g 3 would queue it.
        if (f >= shorterThan) {
            return;
        }
        if (static_cast<std::size_t>(f) >= buckets_.size()) {
            buckets_.resize(static_cast<std::size_t>(f) + 1);
        }
        buckets_[static_cast<std::size_t>(f)].push_back({node, static_cast<std::uint16_t>(g)});
        // The bound can fall by more than one in a single move, because other windows get picked
        // once the dirt changes. A successor may then belong in a lower bucket than the current
        // one, and the search must go back to it.
        level_ = std::min(level_, static_cast<std::size_t>(f));
    }

    std::vector<SlideDirection> RouteTo(std::uint32_t node) const {
        std::vector<SlideDirection> route;
        for (; nodes_[node].parent != NO_PARENT; node = nodes_[node].parent) {
            route.push_back(nodes_[node].swipe);
        }
        std::reverse(route.begin(), route.end());
        return route;
    }

    // Held by reference, so the space must outlive the search.
    const SearchSpace<WORDS>& space_;
    DisjointDirtBound<WORDS> bound_;
    SearchLimits limits_;
    StateTable<PlayState<WORDS>> table_;
    std::vector<Node> nodes_;
    std::vector<std::vector<Entry>> buckets_;  // by g + h; each used as a stack
    std::size_t level_ = 0;
    std::vector<SlideDirection> route_;
};

template <std::size_t WORDS>
FloorSolution Solve(const MoveGraph& graph, const SearchLimits& limits) {
    SearchSpace<WORDS> space(graph);
    std::optional<std::vector<SlideDirection>> greedy = Greedy(space);
    ShortestSearch<WORDS> search(space, limits);
    // The search looks only for something better than the greedy route. If that has 9 swipes and
    // nothing below 9 turns up, 9 is proven shortest; with no greedy route, an exhausted search
    // means the floor cannot be finished.
    const int shorterThan = greedy ? static_cast<int>(greedy->size()) : NO_BOUND;
    FloorSolution solution;
    switch (search.Run(shorterThan)) {
        case ShortestSearch<WORDS>::Result::Found:
            solution.outcome = SolveOutcome::Shortest;
            solution.swipes = search.Route();
            break;
        case ShortestSearch<WORDS>::Result::NoneShorter:
            solution.outcome = greedy ? SolveOutcome::Shortest : SolveOutcome::Unfinishable;
            solution.swipes = greedy.value_or(std::vector<SlideDirection>{});
            break;
        case ShortestSearch<WORDS>::Result::OutOfRoom:
            solution.outcome = greedy ? SolveOutcome::Solved : SolveOutcome::GaveUp;
            solution.swipes = greedy.value_or(std::vector<SlideDirection>{});
            // The search's level may stand below the bound of the start state, since later states
            // can have weaker bounds. Both are valid, so the larger is reported.
            solution.lowerBound = std::max(search.LowerBound(), search.StartBound());
            break;
    }
    if (solution.outcome == SolveOutcome::Shortest) {
        solution.lowerBound = static_cast<int>(solution.swipes.size());
    }
    solution.statesStored = search.StatesStored();
    return solution;
}

}  // namespace

// A negative start means the floor has no start window. This and the single-window case return
// without a search, leaving statesStored at its default.
FloorSolution SolveFloor(const MoveGraph& graph, const SearchLimits& limits) {
    FloorSolution solution;
    if (graph.Start() < 0) {
        solution.outcome = SolveOutcome::Unfinishable;
        return solution;
    }
    if (graph.WindowCount() == 1) {
        solution.outcome = SolveOutcome::Shortest;
        solution.swipes = START_ONLY_ROUTE;
        solution.lowerBound = 1;
        return solution;
    }
    return WithWindowSetFor(graph.WindowCount(),
                            [&]<std::size_t WORDS>() { return Solve<WORDS>(graph, limits); });
}

// The result is NO_BOUND when some dirty window cannot be cleaned from any reachable stop. The 0
// for a floor without a start does not mean that it is finished.
int LowerBoundFromStart(const MoveGraph& graph) {
    if (graph.Start() < 0) {
        return 0;
    }
    if (graph.WindowCount() == 1) {
        return 1;
    }
    return WithWindowSetFor(graph.WindowCount(), [&]<std::size_t WORDS>() {
        SearchSpace<WORDS> space(graph);
        return DisjointDirtBound<WORDS>(space)(space.StartState().clean);
    });
}

// The route finishes the floor but need not be the shortest. Nothing is returned when there is no
// start or the greedy walk gets stuck.
std::optional<std::vector<SlideDirection>> GreedyRoute(const MoveGraph& graph) {
    if (graph.Start() < 0) {
        return std::nullopt;
    }
    if (graph.WindowCount() == 1) {
        return START_ONLY_ROUTE;
    }
    return WithWindowSetFor(graph.WindowCount(),
                            [&]<std::size_t WORDS>() { return Greedy(SearchSpace<WORDS>(graph)); });
}

}  // namespace telvanor
