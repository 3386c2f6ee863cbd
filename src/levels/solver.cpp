#include "levels/solver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <limits>
#include <tuple>
#include <utility>

#include "levels/search_space.h"

namespace telvanor {

namespace {

// A floor whose only window is the start is finished by one swipe down: the downward sweep
// always walks the cleaner's own cell, whether the slide moves or not.
const std::vector<SlideDirection> START_ONLY_ROUTE = {SlideDirection::Down};

constexpr int NO_BOUND = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t BEAM_WIDTH = 256;
// The most states a beam search ranks (each one count of the bound); a long greedy way makes
// the beam narrower, so that a huge floor's search ends in a second or so. The epic floors'
// ways are short enough for the full width.
constexpr std::size_t BEAM_RANKINGS = 1 << 18;
constexpr std::size_t BEAM_MIN_WIDTH = 16;

// A lower bound on the swipes still needed: a set of dirty windows no two of which a single
// move can clean. Each needs a move of its own. The move that first cleans a window never
// starts on it (standing on a window means it was swept on arrival), so moves starting on a
// window do not count for it. Each window's moves are a bit set over all moves, so that the
// bound, which every new state asks for, is a few word operations per dirty window.
template <std::size_t WORDS>
class DisjointDirtBound {
  public:
    explicit DisjointDirtBound(const SearchSpace<WORDS>& space) {
        const MoveGraph& graph = space.Graph();
        const std::vector<std::vector<std::uint64_t>> cleaning = CleaningMoves(graph);
        std::vector<int> counts;
        for (int window = 0; window < graph.WindowCount(); ++window) {
            int count = 0;
            for (std::uint64_t word : cleaning[static_cast<std::size_t>(window)]) {
                count += std::popcount(word);
            }
            counts.push_back(count);
            if (count == 0) {
                uncleanable_.Add(window);
            }
            order_.push_back(window);
        }
        // Windows with few cleaning moves first: they clash with fewer others.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return counts[static_cast<std::size_t>(a)] < counts[static_cast<std::size_t>(b)];
        });
        // A window's moves run along its own row and column: only a few words of the set
        // over all moves hold any, so each window keeps just those.
        first_.assign(cleaning.size() + 1, 0);
        for (std::size_t window = 0; window < cleaning.size(); ++window) {
            first_[window] = bits_.size();
            for (std::size_t word = 0; word < cleaning[window].size(); ++word) {
                if (cleaning[window][word] != 0) {
                    bits_.push_back({word, cleaning[window][word]});
                }
            }
        }
        first_[cleaning.size()] = bits_.size();
        taken_.assign(cleaning.empty() ? 0 : cleaning.front().size(), 0);
    }

    // NO_BOUND when some dirty window cannot be cleaned at all.
    int operator()(const WindowSet<WORDS>& clean) const {
        if (!IsSubset(uncleanable_, clean)) {
            return NO_BOUND;
        }
        std::fill(taken_.begin(), taken_.end(), 0);
        // Plain pointers and indices: this loop is most of the search's time, also in the
        // unoptimised sanitizer build that runs `levels check` in the tests.
        std::uint64_t* taken = taken_.data();
        const int* order = order_.data();
        const MoveBits* bits = bits_.data();
        int count = 0;
        for (std::size_t at = 0; at < order_.size(); ++at) {
            const auto window = static_cast<std::size_t>(order[at]);
            if ((clean.words[window / 64] >> (window % 64)) & 1U) {
                continue;
            }
            const std::size_t first = first_[window];
            const std::size_t last = first_[window + 1];
            bool clashes = false;
            for (std::size_t i = first; i < last && !clashes; ++i) {
                clashes = (bits[i].bits & taken[bits[i].word]) != 0;
            }
            if (!clashes) {
                ++count;
                for (std::size_t i = first; i < last; ++i) {
                    taken[bits[i].word] |= bits[i].bits;
                }
            }
        }
        return count;
    }

  private:
    struct MoveBits {
        std::size_t word;
        std::uint64_t bits;
    };

    // By window: the moves, numbered over the whole floor, that may first clean it.
    static std::vector<std::vector<std::uint64_t>> CleaningMoves(const MoveGraph& graph) {
        const std::vector<bool> stops = graph.StopsReachableFromStart();
        std::size_t moves = 0;
        for (int from = 0; from < graph.WindowCount(); ++from) {
            moves += graph.MovesFrom(from).size();
        }
        std::vector<std::vector<std::uint64_t>> cleaning(
            static_cast<std::size_t>(graph.WindowCount()),
            std::vector<std::uint64_t>((moves + 63) / 64, 0));
        std::size_t move = 0;
        for (int from = 0; from < graph.WindowCount(); ++from) {
            for (const MoveGraph::Move& each : graph.MovesFrom(from)) {
                for (int window : graph.SweptBy(each)) {
                    if (window != from && stops[static_cast<std::size_t>(from)]) {
                        cleaning[static_cast<std::size_t>(window)][move / 64] |= std::uint64_t{1}
                                                                                 << (move % 64);
                    }
                }
                ++move;
            }
        }
        return cleaning;
    }

    static bool IsSubset(const WindowSet<WORDS>& part, const WindowSet<WORDS>& whole) {
        for (std::size_t word = 0; word < WORDS; ++word) {
            if (part.words[word] & ~whole.words[word]) {
                return false;
            }
        }
        return true;
    }

    std::vector<MoveBits> bits_;      // the words of each window's cleaning moves that hold any
    std::vector<std::size_t> first_;  // by window: where its words start in bits_
    WindowSet<WORDS> uncleanable_;
    std::vector<int> order_;
    mutable std::vector<std::uint64_t> taken_;  // scratch: the moves of the windows counted
};

// The shortest way from `from` to a move that cleans a dirty window, preferring the move that
// cleans most; appends the swipes and applies them.
template <std::size_t WORDS>
bool GreedyStep(const SearchSpace<WORDS>& space, PlayState<WORDS>& state,
                std::vector<SlideDirection>& swipes) {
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
            for (int at = bestFrom; at != state.position;
                 at = cameFrom[static_cast<std::size_t>(at)]) {
                path.push_back(cameBy[static_cast<std::size_t>(at)]);
            }
            swipes.insert(swipes.end(), path.rbegin(), path.rend());
            swipes.push_back(best->direction);
            state.clean |= best->swept;
            state.position = best->to;
            return true;
        }
        level = std::move(next);
    }
    return false;
}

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
        : space_(space),
          bound_(space),
          limits_(limits),
          budget_(StatesWithin(limits, BYTES_PER_STATE)) {
        // An expansion adds at most one state per direction before the budget is looked at.
        table_.Reserve(budget_.states + MAX_MOVES + 1);
        nodes_.reserve(budget_.states + MAX_MOVES + 1);
    }

    enum class Result { Found, NoneShorter, OutOfRoom };

    Result Run(int shorterThan) {
        Add(space_.StartState(), NO_PARENT, SlideDirection::Up, 0, shorterThan);
        while (true) {
            while (level_ < buckets_.size() && buckets_[level_].empty()) {
                ++level_;
            }
            if (level_ >= buckets_.size() || static_cast<int>(level_) >= shorterThan) {
                return Result::NoneShorter;
            }
            auto [node, g] = buckets_[level_].back();
            buckets_[level_].pop_back();
            if (g == nodes_[node].g && Expand(node, shorterThan)) {
                return Result::Found;
            }
            if (table_.Size() > budget_.states || StoredBytes() > limits_.maxBytes) {
                outOfMemory_ = budget_.fromBytes || StoredBytes() > limits_.maxBytes;
                return Result::OutOfRoom;
            }
        }
    }

    std::vector<SlideDirection> Route() const { return route_; }
    // Every route not yet ruled out needs at least this many swipes.
    int LowerBound() const { return static_cast<int>(level_); }
    std::size_t StatesStored() const { return table_.Size(); }
    bool OutOfMemory() const { return outOfMemory_; }
    int StartBound() const { return bound_(space_.StartState().clean); }

  private:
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
    static constexpr std::size_t MAX_MOVES = 4;
    // A state, its node and its share of the table's slots; the open list's entries are
    // counted as they come (StoredBytes).
    static constexpr std::size_t BYTES_PER_STATE =
        sizeof(PlayState<WORDS>) + sizeof(Node) +
        StateTable<PlayState<WORDS>>::SLOT_BYTES_PER_STATE;

    // The memory the search holds, counting a growing bucket's old and new storage together.
    std::size_t StoredBytes() const {
        return table_.Size() * BYTES_PER_STATE + entryCapacity_ * sizeof(Entry) * 3 / 2;
    }

    // True when a move from `node` finishes the floor.
    bool Expand(std::uint32_t node, int shorterThan) {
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

    void Add(const PlayState<WORDS>& state, std::uint32_t parent, SlideDirection swipe, int g,
             int shorterThan) {
        auto [node, added] = table_.Insert(state);
        if (added) {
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
        if (f >= shorterThan) {
            return;
        }
        if (static_cast<std::size_t>(f) >= buckets_.size()) {
            buckets_.resize(static_cast<std::size_t>(f) + 1);
        }
        std::vector<Entry>& bucket = buckets_[static_cast<std::size_t>(f)];
        const std::size_t capacity = bucket.capacity();
        bucket.push_back({node, static_cast<std::uint16_t>(g)});
        entryCapacity_ += bucket.capacity() - capacity;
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

    const SearchSpace<WORDS>& space_;
    DisjointDirtBound<WORDS> bound_;
    SearchLimits limits_;
    StateBudget budget_;
    bool outOfMemory_ = false;
    std::size_t entryCapacity_ = 0;  // entries the buckets have room for
    StateTable<PlayState<WORDS>> table_;
    std::vector<Node> nodes_;
    std::vector<std::vector<Entry>> buckets_;  // by g + h; each used as a stack
    std::size_t level_ = 0;
    std::vector<SlideDirection> route_;
};

// A beam search for a shorter way than the greedy one where the exact search runs out of
// room: breadth first, keeping at each depth only the states nearest to finished by the
// bound (then by windows cleaned). It proves nothing; it only finds a better way to keep.
template <std::size_t WORDS>
class BeamSearch {
  public:
    explicit BeamSearch(const SearchSpace<WORDS>& space) : space_(space), bound_(space) {}

    std::optional<std::vector<SlideDirection>> Run(std::size_t width, int maxDepth) {
        std::vector<Entry> beam{Entry{space_.StartState(), 0, 0, NO_TRAIL}};
        for (int depth = 1; depth <= maxDepth && !beam.empty(); ++depth) {
            StateTable<PlayState<WORDS>> seen;
            std::vector<Entry> next;
            for (const Entry& entry : beam) {
                for (const MaskedMove<WORDS>& move : space_.MovesFrom(entry.state.position)) {
                    const PlayState<WORDS> state{entry.state.clean | move.swept, move.to};
                    if (!seen.Insert(state).second) {
                        continue;
                    }
                    trails_.push_back({entry.trail, move.direction});
                    const auto trail = static_cast<std::uint32_t>(trails_.size() - 1);
                    if (space_.IsFinished(state.clean)) {
                        return RouteTo(trail);
                    }
                    next.push_back({state, bound_(state.clean), -state.clean.Count(), trail});
                }
            }
            Keep(next, width);
            beam = std::move(next);
        }
        return std::nullopt;
    }

  private:
    static constexpr std::uint32_t NO_TRAIL = 0xFFFFFFFFU;

    struct Entry {
        PlayState<WORDS> state;
        int bound;
        int negativeClean;
        std::uint32_t trail;

        // Nearest to finished first; the trail keeps the order the same everywhere.
        bool operator<(const Entry& other) const {
            return std::tie(bound, negativeClean, trail) <
                   std::tie(other.bound, other.negativeClean, other.trail);
        }
    };

    static void Keep(std::vector<Entry>& entries, std::size_t width) {
        if (entries.size() > width) {
            std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(width),
                             entries.end());
            entries.resize(width);
        }
    }

    std::vector<SlideDirection> RouteTo(std::uint32_t trail) const {
        std::vector<SlideDirection> route;
        for (; trail != NO_TRAIL; trail = trails_[trail].first) {
            route.push_back(trails_[trail].second);
        }
        std::reverse(route.begin(), route.end());
        return route;
    }

    const SearchSpace<WORDS>& space_;
    DisjointDirtBound<WORDS> bound_;
    std::vector<std::pair<std::uint32_t, SlideDirection>> trails_;  // (previous, swipe)
};

// The shorter of the greedy way and what a beam search finds; empty if neither finishes.
template <std::size_t WORDS>
std::vector<SlideDirection> ShortestKnown(
    const SearchSpace<WORDS>& space, const std::optional<std::vector<SlideDirection>>& greedy) {
    const int depth = greedy ? static_cast<int>(greedy->size()) - 1 : NO_BOUND;
    // Each state of the beam leads to at most four at the next depth.
    const std::size_t perWidth = 4 * static_cast<std::size_t>(std::max(depth, 1));
    const std::size_t width = std::clamp(BEAM_RANKINGS / perWidth, BEAM_MIN_WIDTH, BEAM_WIDTH);
    std::optional<std::vector<SlideDirection>> beam = BeamSearch<WORDS>(space).Run(width, depth);
    if (beam) {
        return *beam;
    }
    return greedy.value_or(std::vector<SlideDirection>{});
}

template <std::size_t WORDS>
FloorSolution Solve(const MoveGraph& graph, const SearchLimits& limits) {
    SearchSpace<WORDS> space(graph);
    std::optional<std::vector<SlideDirection>> greedy = Greedy(space);
    ShortestSearch<WORDS> search(space, limits);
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
            solution.swipes = ShortestKnown(space, greedy);
            solution.outcome =
                solution.swipes.empty() ? SolveOutcome::GaveUp : SolveOutcome::Solved;
            solution.lowerBound = std::max(search.LowerBound(), search.StartBound());
            solution.outOfMemory = search.OutOfMemory();
            break;
    }
    if (solution.outcome == SolveOutcome::Shortest) {
        solution.lowerBound = static_cast<int>(solution.swipes.size());
    }
    solution.statesStored = search.StatesStored();
    return solution;
}

}  // namespace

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
