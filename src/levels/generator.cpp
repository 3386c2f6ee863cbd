#include "levels/generator.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "levels/floor_check.h"
#include "levels/floor_plan.h"
#include "levels/floor_random.h"
#include "levels/move_graph.h"
#include "rules/catalogue.h"
#include "rules/start_windows.h"

namespace telvanor {

namespace {

// After this many candidates the best one within the plan's slack is taken; before it, only
// one that hits the target par.
constexpr int SETTLE_AFTER = 200;
constexpr int MAX_CANDIDATES = 4000;

struct Candidate {
    FloorGrid grid;
    FloorSolution solution;
    int miss = 0;  // how far the par is from the plan's target
};

GridCell Mirror(GridCell cell, int columns) {
    return {cell.row, columns + 1 - cell.column};
}

// A grid of the plan's size with blocked cells sown at random, never on the start window.
FloorGrid SowGrid(FloorRandom& random, const FloorPlan& plan, GridCell start) {
    const GridSize size =
        plan.sizes[static_cast<std::size_t>(random.Below(static_cast<int>(plan.sizes.size())))];
    const int blockedPercent = random.Between(plan.minBlockedPercent, plan.maxBlockedPercent);
    FloorGrid grid(size.rows, size.columns);
    const int sownColumns = plan.mirrored ? (size.columns + 1) / 2 : size.columns;
    for (int row = 1; row <= size.rows; ++row) {
        for (int column = 1; column <= sownColumns; ++column) {
            const GridCell cell{row, column};
            const GridCell mirror = Mirror(cell, size.columns);
            const bool keepsStart = cell == start || (plan.mirrored && mirror == start);
            const CellKind kind = keepsStart || !random.Percent(blockedPercent)
                                      ? CellKind::Window
                                      : CellKind::Obstacle;
            grid.Set(cell, kind);
            if (plan.mirrored) {
                grid.Set(mirror, kind);
            }
        }
    }
    return grid;
}

// Walls up every window that no move from a reachable stop can clean, until none is left;
// each change moves where slides stop, so it runs again. Mirrored floors lose both halves.
// Returns the moves of the floor that is left.
MoveGraph WallUpUncleanable(FloorGrid& grid, GridBounds bounds, GridCell start, bool mirrored) {
    while (true) {
        MoveGraph graph(grid, bounds, start);
        const std::vector<bool> sweepable = graph.SweepableWindows();
        bool changed = false;
        for (int window = 0; window < graph.WindowCount(); ++window) {
            if (!sweepable[static_cast<std::size_t>(window)]) {
                const GridCell cell = graph.CellOf(window);
                grid.Set(cell, CellKind::Wall);
                if (mirrored) {
                    grid.Set(Mirror(cell, grid.Columns()), CellKind::Wall);
                }
                changed = true;
            }
        }
        if (!changed) {
            return graph;
        }
    }
}

bool SameWindows(const FloorGrid& a, const FloorGrid& b, bool mirror) {
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) {
        return false;
    }
    for (int row = 1; row <= a.Rows(); ++row) {
        for (int column = 1; column <= a.Columns(); ++column) {
            const GridCell cell{row, column};
            if (a.IsWindow(cell) != b.IsWindow(mirror ? Mirror(cell, b.Columns()) : cell)) {
                return false;
            }
        }
    }
    return true;
}

// Two floors are alike when they have the same windows, or each other's mirror image.
bool Alike(const FloorGrid& a, const FloorGrid& b) {
    return SameWindows(a, b, false) || SameWindows(a, b, true);
}

// A blocked cell with windows on two opposite sides stands in the middle of a run of windows:
// it gets an obstacle prop, so the player sees what stops the slide. Any other blocked cell
// ends the facade and stays bare wall.
void DressBlockedCells(FloorGrid& grid) {
    for (int row = 1; row <= grid.Rows(); ++row) {
        for (int column = 1; column <= grid.Columns(); ++column) {
            const GridCell cell{row, column};
            if (grid.IsWindow(cell)) {
                continue;
            }
            const bool acrossRow =
                grid.IsWindow({row, column - 1}) && grid.IsWindow({row, column + 1});
            const bool acrossColumn =
                grid.IsWindow({row - 1, column}) && grid.IsWindow({row + 1, column});
            grid.Set(cell, acrossRow || acrossColumn ? CellKind::Obstacle : CellKind::Wall);
        }
    }
}

// Makes the candidates of one floor and keeps the best.
class FloorMaker {
  public:
    FloorMaker(int floor, std::uint64_t masterSeed, const std::vector<FloorGrid>& made)
        : floor_(floor),
          plan_(PlanOfFloor(floor)),
          bounds_(BoundsOfFloor(floor)),
          start_(*StartWindow(floor)),
          random_(FloorSeed(masterSeed, floor)),
          made_(made) {}

    FloorLayout Make();

  private:
    std::optional<Candidate> Judge(FloorGrid grid) const;
    bool TooEasyOrTooHard(const MoveGraph& graph) const;
    bool Settled(const Candidate& best, int candidates) const;

    int floor_;
    FloorPlan plan_;
    GridBounds bounds_;
    GridCell start_;
    FloorRandom random_;
    const std::vector<FloorGrid>& made_;
};

bool FloorMaker::TooEasyOrTooHard(const MoveGraph& graph) const {
    if (plan_.targetPar == 0) {
        return false;
    }
    // The greedy route caps the par and the start's bound floors it: both are cheap.
    const std::optional<std::vector<SlideDirection>> route = GreedyRoute(graph);
    if (!route) {
        return true;
    }
    const auto greedy = static_cast<int>(route->size());
    if (greedy < plan_.minPar || greedy < plan_.targetPar - plan_.parSlack) {
        return true;
    }
    return LowerBoundFromStart(graph) > plan_.targetPar + plan_.parSlack;
}

std::optional<Candidate> FloorMaker::Judge(FloorGrid grid) const {
    const MoveGraph graph = WallUpUncleanable(grid, bounds_, start_, plan_.mirrored);
    if (grid.WindowCount() * 100 < plan_.minWindowPercent * grid.Rows() * grid.Columns()) {
        return std::nullopt;
    }
    if (!graph.StopsStronglyConnected()) {
        return std::nullopt;
    }
    for (const FloorGrid& earlier : made_) {
        if (Alike(grid, earlier)) {
            return std::nullopt;
        }
    }
    if (TooEasyOrTooHard(graph)) {
        return std::nullopt;
    }
    const SearchLimits limits =
        catalogue::IsEpicFloor(floor_) ? CheckLimitsOf(floor_) : SearchLimits{GENERATOR_STATES};
    Candidate candidate{grid, SolveFloor(graph, limits), 0};
    const FloorSolution& solution = candidate.solution;
    const bool proven = solution.outcome == SolveOutcome::Shortest;
    if (!solution.Finishable() || (catalogue::IsRegularFloor(floor_) && !proven)) {
        return std::nullopt;
    }
    const auto par = static_cast<int>(solution.swipes.size());
    if (proven && par < plan_.minPar) {
        return std::nullopt;
    }
    candidate.miss = plan_.targetPar == 0 ? 0 : std::abs(par - plan_.targetPar);
    return candidate;
}

bool FloorMaker::Settled(const Candidate& best, int candidates) const {
    return best.miss == 0 || (candidates >= SETTLE_AFTER && best.miss <= plan_.parSlack);
}

FloorLayout FloorMaker::Make() {
    std::optional<Candidate> best;
    for (int candidates = 1; candidates <= MAX_CANDIDATES; ++candidates) {
        std::optional<Candidate> candidate = Judge(SowGrid(random_, plan_, start_));
        if (candidate && (!best || candidate->miss < best->miss)) {
            best = std::move(candidate);
        }
        if (best && Settled(*best, candidates)) {
            break;
        }
    }
    if (!best) {
        throw std::runtime_error("the generator found no floor " + std::to_string(floor_) +
                                 " that meets its plan");
    }
    FloorLayout layout;
    layout.number = floor_;
    layout.grid = std::move(best->grid);
    DressBlockedCells(layout.grid);
    if (best->solution.outcome == SolveOutcome::Shortest) {
        layout.par = static_cast<int>(best->solution.swipes.size());
    }
    return layout;
}

}  // namespace

FloorLayout FloorGenerator::Make(int floor) {
    FloorLayout layout = FloorMaker(floor, masterSeed_, made_).Make();
    made_.push_back(layout.grid);
    return layout;
}

std::map<int, FloorLayout> GenerateFloors(std::uint64_t masterSeed) {
    FloorGenerator generator(masterSeed);
    std::map<int, FloorLayout> floors;
    for (int floor : catalogue::AllFloors()) {
        floors.emplace(floor, generator.Make(floor));
    }
    return floors;
}

std::vector<std::string> GeneratedFileHeader(std::uint64_t masterSeed) {
    return {
        "Telvanor floors: the layout of every floor of the game, regular and epic.",
        "seed " + std::to_string(masterSeed) + ": `telvanor levels generate --seed " +
            std::to_string(masterSeed) + "` makes this file again.",
        "",
        "Each floor: `floor N`, then its rows, the top row first, one cell per column from",
        "column 1: o a window, x an obstacle prop, . bare wall.",
        "par N: the fewest swipes that clean every window, as `telvanor levels check` proves.",
    };
}

}  // namespace telvanor
