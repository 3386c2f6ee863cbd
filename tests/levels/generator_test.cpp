/*
 * Holds the floors made from a seed to their plans, to the file format and to the shipped data
 * file. FirstFloors runs a fresh generator from floor 1 upward, and the tests compare the
 * resulting maps between seeds, read them back from text for CheckFloor, and look at their blocked
 * cells. The last test needs no generator: it sets the sizes from PlanOfFloor against each
 * catalogue floor's start window and bounds.
 */
#include "levels/generator.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "levels/floor_check.h"
#include "levels/floor_plan.h"
#include "levels/floors_file.h"
#include "levels/move_graph.h"
#include "rules/catalogue.h"
#include "rules/slide_rule.h"
#include "rules/start_windows.h"

namespace telvanor {
namespace {

// The bounded floors, 1 to 75, are quick to make; the rest take a while in the sanitizer build.
constexpr int FLOORS_MADE_IN_TESTS = 75;

// Each call builds its own generator and asks for floors in rising order from 1, so two calls with
// one seed put it through the same steps.
std::map<int, FloorLayout> FirstFloors(std::uint64_t seed, int last) {
    FloorGenerator generator(seed);
    std::map<int, FloorLayout> floors;
    for (int floor = 1; floor <= last; ++floor) {
        floors.emplace(floor, generator.Make(floor));
    }
    return floors;
}

TEST(FloorGenerator, TheSameSeedMakesTheSameFloorsAndAnotherSeedOthers) {
    const auto first = FirstFloors(11, 20);
    const auto again = FirstFloors(11, 20);
    const auto other = FirstFloors(12, 20);
    int differing = 0;
    for (int floor = 1; floor <= 20; ++floor) {
        EXPECT_EQ(first.at(floor).grid, again.at(floor).grid) << "floor " << floor;
        EXPECT_EQ(first.at(floor).par, again.at(floor).par) << "floor " << floor;
        differing += first.at(floor).grid == other.at(floor).grid ? 0 : 1;
    }
    // At least 11 of the 20 grids must differ; a few that both seeds share are allowed.
    EXPECT_GT(differing, 10);
}

// Whether two grids have the same windows, or each other's mirror image.
bool Alike(const FloorGrid& one, const FloorGrid& two) {
    if (one.Rows() != two.Rows() || one.Columns() != two.Columns()) {
        return false;
    }
    bool same = true;
    bool mirrored = true;
    for (int row = 1; row <= one.Rows(); ++row) {
        for (int column = 1; column <= one.Columns(); ++column) {
            const bool window = one.IsWindow({row, column});
            same = same && window == two.IsWindow({row, column});
            // Columns count from 1, so in a grid 4 wide column 1 is held against 4 and 2 against
            // 3. Only left and right are swapped, and a prop in place of bare wall makes no
            // difference.
            mirrored = mirrored && window == two.IsWindow({row, one.Columns() + 1 - column});
        }
    }
    return same || mirrored;
}

// A blocked cell with windows on two opposite sides.
bool BetweenWindows(const FloorGrid& grid, int row, int column) {
    // At an edge this asks about row or column 0, or one past the last, and counts on IsWindow
    // answering for cells outside the grid.
    return (grid.IsWindow({row, column - 1}) && grid.IsWindow({row, column + 1})) ||
           (grid.IsWindow({row - 1, column}) && grid.IsWindow({row + 1, column}));
}

TEST(FloorGenerator, MakesFloorsThatPassTheCheckFollowTheirPlansAndDiffer) {
    const auto floors = FirstFloors(5, FLOORS_MADE_IN_TESTS);
    const FloorsFile read = ParseFloors(FormatFloors(floors, GeneratedFileHeader(5)), "made");
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on the
    // empty list of a good result.
    ASSERT_TRUE(read.Ok()) << read.errors.front();
    for (const auto& [number, layout] : read.floors) {
        const FloorCheck check = CheckFloor(layout);
        EXPECT_TRUE(check.Passed()) << "floor " << number << ": " << check.problems.front();
        EXPECT_EQ(check.traps.proof, TrapProof::StronglyConnected) << "floor " << number;
        const FloorPlan plan = PlanOfFloor(number);
        ASSERT_TRUE(layout.par.has_value());
        EXPECT_GE(*layout.par, plan.minPar) << "floor " << number;
        // The par may miss the target either way but not fall under minPar: with target 10, slack
        // 3 and minimum 8, pars 8 to 13 pass.
        EXPECT_LE(std::abs(*layout.par - plan.targetPar), plan.parSlack) << "floor " << number;
        for (int earlier = 1; earlier < number; ++earlier) {
            EXPECT_FALSE(Alike(layout.grid, read.floors.at(earlier).grid))
                << "floors " << earlier << " and " << number;
        }
    }
}

TEST(FloorGenerator, PutsObstaclePropsBetweenWindowsAndBareWallElsewhere) {
    for (const auto& [number, layout] : FirstFloors(5, 30)) {
        const FloorGrid& grid = layout.grid;
        for (int row = 1; row <= grid.Rows(); ++row) {
            for (int column = 1; column <= grid.Columns(); ++column) {
                const CellKind kind = grid.At({row, column});
                if (kind != CellKind::Window) {
                    EXPECT_EQ(kind, BetweenWindows(grid, row, column) ? CellKind::Obstacle
                                                                      : CellKind::Wall)
                        << "floor " << number << " cell " << row << "," << column;
                }
            }
        }
    }
}

// The seed in the shipped file's header line "# seed N: ...".
std::optional<std::uint64_t> RecordedSeed(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    const std::string prefix = "# seed ";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) {
            std::uint64_t seed = 0;
            const char* begin = line.data() + prefix.size();
            // from_chars stops at the first character that is no digit, so "# seed 42: x" gives
            // 42. Without digits, or with a number past 64 bits, the search goes on to later
            // lines.
            if (std::from_chars(begin, line.data() + line.size(), seed).ec == std::errc{}) {
                return seed;
            }
        }
    }
    return std::nullopt;
}

TEST(ShippedFloors, BeginWithWhatTheirRecordedSeedMakes) {
    const std::string path = std::string(TELVANOR_SOURCE_DIR) + "/data/floors.txt";
    const std::optional<std::uint64_t> seed = RecordedSeed(path);
    ASSERT_TRUE(seed.has_value()) << path << " records no seed";
    const FloorsFile shipped = ReadFloorsFile(path);
    ASSERT_TRUE(shipped.Ok()) << shipped.errors.front();
    // A change in what the generator makes for one of these floors fails here until the data file
    // is made to match. A floor absent from the file makes at() throw, which fails the test too.
    for (const auto& [number, made] : FirstFloors(*seed, FLOORS_MADE_IN_TESTS)) {
        EXPECT_EQ(shipped.floors.at(number).grid, made.grid) << "floor " << number;
        EXPECT_EQ(shipped.floors.at(number).par, made.par) << "floor " << number;
    }
}

TEST(PlanOfFloor, SizesHoldTheStartWindowWithinTheBounds) {
    for (int floor : catalogue::AllFloors()) {
        const FloorPlan plan = PlanOfFloor(floor);
        const GridCell start = *StartWindow(floor);
        const GridBounds bounds = BoundsOfFloor(floor);
        // With no sizes the loop below would pass without checking anything.
        ASSERT_FALSE(plan.sizes.empty()) << "floor " << floor;
        for (GridSize size : plan.sizes) {
            // The grid has to reach the start window: floor 4 starts at 2,2, so its sizes need at
            // least 2 rows and 2 columns.
            EXPECT_GE(size.rows, start.row) << "floor " << floor;
            EXPECT_GE(size.columns, start.column) << "floor " << floor;
            EXPECT_LE(size.rows, bounds.topRow) << "floor " << floor;
            EXPECT_LE(size.columns, bounds.rightColumn) << "floor " << floor;
        }
    }
}

}  // namespace
}  // namespace telvanor
