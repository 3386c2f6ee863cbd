#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "levels/floor_layout.h"
#include "levels/solver.h"

namespace telvanor {

// How much the generator lets the solver store to prove a regular floor's par. A floor that
// takes more is thrown away, which also keeps `levels check` fast. Epic floors are searched
// with the check's own limits (CheckLimitsOf), so the check finds what the generator did.
inline constexpr std::size_t GENERATOR_STATES = 100'000;

// Makes the game's floors, deterministically from a master seed: every floor from its own
// random stream (FloorSeed), aiming at its plan (PlanOfFloor), and kept only when the solver
// proves it finishable, trap-free (its stops strongly connected) and, for a regular floor,
// gives its par. Floors are made in ascending order, each unlike every floor before it.
class FloorGenerator {
  public:
    explicit FloorGenerator(std::uint64_t masterSeed) : masterSeed_(masterSeed) {}

    // The next floor in the game's order (1 to 316, then the epic floors).
    FloorLayout Make(int floor);

  private:
    std::uint64_t masterSeed_;
    std::vector<FloorGrid> made_;
};

// Every floor of the game from this seed.
std::map<int, FloorLayout> GenerateFloors(std::uint64_t masterSeed);

// The comment lines at the top of a generated floors file, recording the seed.
std::vector<std::string> GeneratedFileHeader(std::uint64_t masterSeed);

}  // namespace telvanor
