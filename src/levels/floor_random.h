#pragma once

#include <cstdint>

namespace telvanor {

// The generator's own random numbers: SplitMix64, with uniform integers by rejection. The
// standard library's engines are fixed, but its distributions differ between implementations,
// and the shipped floors must come out the same from the same seed everywhere.
class FloorRandom {
  public:
    explicit FloorRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next();
    // Uniform in 0 .. count - 1; precondition: count >= 1.
    int Below(int count);
    // Uniform in low .. high, both included; precondition: low <= high.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // True with probability percent / 100.
    bool Percent(int percent) { return Below(100) < percent; }

  private:
    std::uint64_t state_;
};

// The seed of one floor's generator, from the file's master seed and the floor number, so
// that every floor draws its own stream.
std::uint64_t FloorSeed(std::uint64_t masterSeed, int floor);

}  // namespace telvanor
