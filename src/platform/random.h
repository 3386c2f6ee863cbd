#pragma once

#include <array>
#include <cstdint>

namespace telvanor {

// The game's source of uniform random integers (the dirt drawn for each window).
class Random {
  public:
    virtual ~Random() = default;

    // An integer drawn uniformly from `lowest` to `highest`, both included: UniformInt(0, 6)
    // gives one of seven values. Throws std::invalid_argument when lowest > highest.
    virtual int UniformInt(int lowest, int highest) = 0;
};

// A seeded generator that gives the same sequence for the same seed with every compiler and
// standard library: the generator is xoshiro256** seeded through splitmix64, and the range
// reduction is our own unbiased one (the standard distributions differ between libraries).
class SeededRandom final : public Random {
  public:
    explicit SeededRandom(std::uint64_t seed);

    // A seed from the system's entropy source, for runs that should differ from each other.
    static std::uint64_t EntropySeed();

    int UniformInt(int lowest, int highest) override;
    // The generator's next raw 64-bit output.
    std::uint64_t NextBits();

  private:
    std::array<std::uint64_t, 4> state_;
};

}  // namespace telvanor
