#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "levels/move_graph.h"
#include "levels/solver.h"
#include "levels/window_set.h"

namespace telvanor {

// A move of the MoveGraph with its sweep as a window set, ready for the searches.
template <std::size_t WORDS>
struct MaskedMove {
    int to;
    SlideDirection direction;
    WindowSet<WORDS> swept;
};

// One state of play as far as finishing the floor goes: where the cleaner hangs and which
// windows are clean. Nothing else in the game changes what the swipes can still do.
template <std::size_t WORDS>
struct PlayState {
    WindowSet<WORDS> clean;
    int position = -1;

    friend bool operator==(const PlayState&, const PlayState&) = default;
    std::uint64_t Hash() const {
        return clean.Hash() ^ (static_cast<std::uint64_t>(position) * 0x94D049BB133111EBULL);
    }
};

// The moves of a floor with their sweeps as window sets, and the states the searches begin
// and end in.
template <std::size_t WORDS>
class SearchSpace {
  public:
    explicit SearchSpace(const MoveGraph& graph) : graph_(graph), moves_(graph.WindowCount()) {
        for (int window = 0; window < graph.WindowCount(); ++window) {
            all_.Add(window);
            for (const MoveGraph::Move& move : graph.MovesFrom(window)) {
                MaskedMove<WORDS> masked{move.to, move.direction, {}};
                for (int swept : graph.SweptBy(move)) {
                    masked.swept.Add(swept);
                }
                moves_[static_cast<std::size_t>(window)].push_back(masked);
            }
        }
    }

    const MoveGraph& Graph() const { return graph_; }
    std::span<const MaskedMove<WORDS>> MovesFrom(int window) const {
        return moves_[static_cast<std::size_t>(window)];
    }
    // The cleaner on its start window, which counts as clean (see MoveGraph).
    PlayState<WORDS> StartState() const {
        PlayState<WORDS> start;
        start.position = graph_.Start();
        start.clean.Add(graph_.Start());
        return start;
    }
    bool IsFinished(const WindowSet<WORDS>& clean) const { return clean == all_; }

  private:
    const MoveGraph& graph_;
    std::vector<std::vector<MaskedMove<WORDS>>> moves_;
    WindowSet<WORDS> all_;
};

// The states a search has stored, each under a dense index in the order they were added, with
// lookup by open addressing.
template <typename State>
class StateTable {
  public:
    // What the lookup costs a state at most: the slots are at most half full and at least a
    // quarter, and while they grow the old ones are still there (4 + 2 slots of 4 bytes).
    static constexpr std::size_t SLOT_BYTES_PER_STATE = 6 * sizeof(std::uint32_t);

    StateTable() : slots_(1024, EMPTY) {}

    // Room for this many states, taken at once so that the states never move while they grow
    // (which would need the old and the new storage together); memory the search does not
    // reach is never touched.
    void Reserve(std::size_t states) { states_.reserve(states); }

    // The index of the state, added if it is new; `second` tells whether it was.
    std::pair<std::uint32_t, bool> Insert(const State& state) {
        if ((states_.size() + 1) * 2 > slots_.size()) {
            Grow();
        }
        std::size_t slot = SlotFor(state);
        if (slots_[slot] != EMPTY) {
            return {slots_[slot], false};
        }
        slots_[slot] = static_cast<std::uint32_t>(states_.size());
        states_.push_back(state);
        return {slots_[slot], true};
    }

    const State& operator[](std::uint32_t index) const { return states_[index]; }
    std::size_t Size() const { return states_.size(); }

  private:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFU;

    std::size_t SlotFor(const State& state) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = static_cast<std::size_t>(state.Hash()) & mask;
        while (slots_[slot] != EMPTY && !(states_[slots_[slot]] == state)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void Grow() {
        slots_.assign(slots_.size() * 2, EMPTY);
        for (std::uint32_t index = 0; index < states_.size(); ++index) {
            slots_[SlotFor(states_[index])] = index;
        }
    }

    std::vector<State> states_;
    std::vector<std::uint32_t> slots_;  // a power of two in size, at most half full
};

// The most states a search may store within its limits, each costing `bytesPerState` with
// everything the search keeps for it; `fromBytes` tells whether the byte bound is the tighter.
struct StateBudget {
    std::size_t states;
    bool fromBytes;
};
inline StateBudget StatesWithin(const SearchLimits& limits, std::size_t bytesPerState) {
    const std::size_t byBytes = limits.maxBytes / bytesPerState;
    return byBytes < limits.maxStates ? StateBudget{byBytes, true}
                                      : StateBudget{limits.maxStates, false};
}

}  // namespace telvanor
