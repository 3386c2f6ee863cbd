/*
 * Steps a 64-bit state by a constant and scrambles each value; the unsigned arithmetic wraps
 * identically everywhere.
 */
#include "levels/floor_random.h"

namespace telvanor {

namespace {

std::uint64_t Mix(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

}  // namespace

std::uint64_t FloorRandom::Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return Mix(state_);
}

int FloorRandom::Below(int count) {
    const auto range = static_cast<std::uint64_t>(count);
    // The largest multiple of range that fits, so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    // For count 100, the top 16 values are redrawn; keeping them would favour 0 to 15.
    std::uint64_t value = Next();
    while (value >= limit) {
        value = Next();
    }
    return static_cast<int>(value % range);
}

std::uint64_t FloorSeed(std::uint64_t masterSeed, int floor) {
    // Mixing the master seed first keeps pairs apart: a plain XOR gives 3 for both (1, 2) and (2,
    // 1).
    return Mix(Mix(masterSeed) ^ static_cast<std::uint64_t>(floor));
}

}  // namespace telvanor
