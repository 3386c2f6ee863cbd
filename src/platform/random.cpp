#include "platform/random.h"

#include <random>
#include <stdexcept>

namespace telvanor {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed) {
    // splitmix64 never gives four zero words in a row, so the state is never all zero.
    for (auto& word : state_) {
        word = SplitMix64(seed);
    }
}

std::uint64_t SeededRandom::EntropySeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t SeededRandom::NextBits() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int SeededRandom::UniformInt(int lowest, int highest) {
    if (lowest > highest) {
        throw std::invalid_argument("UniformInt: lowest is above highest");
    }
    // At most 2^32 values, so a 32-bit draw reduced by multiplication covers every range.
    const std::uint64_t count =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(highest) - lowest) + 1;
    auto draw = [this] { return static_cast<std::uint32_t>(NextBits() >> 32); };
    std::uint64_t offset;
    if (count == (std::uint64_t{1} << 32)) {
        offset = draw();
    } else {
        // Multiply-and-shift maps a draw to [0, count); rejecting the low products below
        // 2^32 mod count leaves every result equally likely.
        const auto range = static_cast<std::uint32_t>(count);
        const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
        std::uint64_t product = std::uint64_t{draw()} * range;
        while (static_cast<std::uint32_t>(product) < threshold) {
            product = std::uint64_t{draw()} * range;
        }
        offset = product >> 32;
    }
    return static_cast<int>(static_cast<std::int64_t>(lowest) + static_cast<std::int64_t>(offset));
}

}  // namespace telvanor
