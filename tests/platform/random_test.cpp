/*
 * Tests SeededRandom for its exact output, for the bounds and evenness of UniformInt, and for its
 * refusal of an empty range. Each test makes its generators from fixed seeds, so even the
 * statistical checks count the same on every run and cannot fail by chance. Several ranges touch
 * the ends of int, where plain int arithmetic could overflow.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <stdexcept>
#include <vector>

namespace telvanor {
namespace {

constexpr int INT_LOWEST = std::numeric_limits<int>::min();
constexpr int INT_HIGHEST = std::numeric_limits<int>::max();

// Pinned outputs, worked out independently of this code: a change of generator, seeding or
// range reduction, or a compiler that computes them differently, shows here.
TEST(SeededRandom, GivesThePinnedSequenceForASeed) {
    SeededRandom raw(42);
    EXPECT_EQ(raw.NextBits(), 0x15780b2e0c2ec716u);
    EXPECT_EQ(raw.NextBits(), 0x6104d9866d113a7eu);
    EXPECT_EQ(raw.NextBits(), 0xae17533239e499a1u);
    EXPECT_EQ(raw.NextBits(), 0xecb8ad4703b360a1u);

    // Starts the seed afresh. The first four draws match the raw values above scaled to seven
    // numbers: 0x6104... is about 0.379 of the full range, and 0.379 * 7 = 2.65 gives 2.
    SeededRandom dirt(42);
    std::vector<int> draws;
    for (int i = 0; i < 12; ++i) {
        draws.push_back(dirt.UniformInt(0, 6));
    }
    EXPECT_EQ(draws, (std::vector<int>{0, 2, 4, 6, 6, 5, 5, 5, 5, 4, 4, 2}));

    SeededRandom around(7);
    draws.clear();
    for (int i = 0; i < 8; ++i) {
        draws.push_back(around.UniformInt(-3, 3));
    }
    EXPECT_EQ(draws, (std::vector<int>{1, -2, 2, 3, 3, 3, -3, -3}));
}

TEST(SeededRandom, SameSeedSameSequenceOtherSeedOtherSequence) {
    // Builds a new generator on each call, so calling it twice with 5 replays the sequence from
    // its start.
    auto draws = [](std::uint64_t seed) {
        SeededRandom random(seed);
        std::vector<int> values;
        for (int i = 0; i < 32; ++i) {
            values.push_back(random.UniformInt(0, 1000));
        }
        return values;
    };
    EXPECT_EQ(draws(5), draws(5));
    EXPECT_NE(draws(5), draws(6));
    EXPECT_NE(draws(0), draws(1));
}

struct SmallRange {
    int lowest;
    int highest;
};

// GoogleTest prints the parameter with this; without it a failure would show the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const SmallRange& range) {
    return out << range.lowest << ".." << range.highest;
}

class SeededRandomSmallRange : public testing::TestWithParam<SmallRange> {};

TEST_P(SeededRandomSmallRange, ReachesEveryValueAndNothingOutside) {
    const auto [lowest, highest] = GetParam();
    SeededRandom random(2024);
    std::set<int> seen;
    // With at most seven values in a range, 2000 draws practically cannot miss one.
    for (int i = 0; i < 2000; ++i) {
        int value = random.UniformInt(lowest, highest);
        ASSERT_GE(value, lowest);
        ASSERT_LE(value, highest);
        seen.insert(value);
    }
    // Widened to 64 bits so that the difference cannot overflow an int; -3..3 gives 7.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(std::int64_t{highest} - lowest + 1));
}

INSTANTIATE_TEST_SUITE_P(Ranges, SeededRandomSmallRange,
                         testing::Values(SmallRange{0, 6}, SmallRange{-3, 3}, SmallRange{5, 5},
                                         SmallRange{0, 1}, SmallRange{INT_LOWEST, INT_LOWEST + 2},
                                         SmallRange{INT_HIGHEST - 2, INT_HIGHEST}));

TEST(SeededRandom, DrawsTheSevenDirtsEquallyOften) {
    SeededRandom random(99);
    std::vector<int> counts(7);
    for (int i = 0; i < 70000; ++i) {
        ++counts[random.UniformInt(0, 6)];
    }
    for (int count : counts) {
        // The standard deviation of a count is about 93, so 500 allows for more than five of them.
        EXPECT_NEAR(count, 10000, 500);
    }
}

// A range of 3 * 2^30 values: plain modulo would make the first 2^30 offsets twice as likely,
// and multiply-and-shift without rejection every third offset. Both show as a share near 1/2.
TEST(SeededRandom, IsUnbiasedOnARangeThatDoesNotDivideTheDraw) {
    constexpr std::int64_t COUNT = std::int64_t{3} << 30;
    constexpr int LOWEST = INT_LOWEST;
    // Comes to 2^30 - 1. The sum is done in 64 bits, because COUNT alone does not fit an int.
    constexpr int HIGHEST = static_cast<int>(LOWEST + COUNT - 1);
    constexpr int DRAWS = 30000;
    SeededRandom random(3);
    int belowQuarter = 0;
    int multipleOfThree = 0;
    for (int i = 0; i < DRAWS; ++i) {
        // Offsets reach 3 * 2^30 - 1, beyond int, so the draw is widened before the subtraction.
        std::int64_t offset = std::int64_t{random.UniformInt(LOWEST, HIGHEST)} - LOWEST;
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, COUNT);
        belowQuarter += offset < (std::int64_t{1} << 30);
        multipleOfThree += offset % 3 == 0;
    }
    // A fair share is 10000 with a margin of 600, while the faults described above would give
    // about 15000.
    EXPECT_NEAR(belowQuarter, DRAWS / 3, DRAWS / 50);
    EXPECT_NEAR(multipleOfThree, DRAWS / 3, DRAWS / 50);
}

TEST(SeededRandom, CoversTheWholeIntRange) {
    SeededRandom random(11);
    bool negative = false;
    bool positive = false;
    // The range holds 2^32 values, a count that does not fit in 32 bits. An even generator
    // practically cannot give 64 draws of one sign.
    for (int i = 0; i < 64; ++i) {
        int value = random.UniformInt(INT_LOWEST, INT_HIGHEST);
        negative = negative || value < 0;
        positive = positive || value > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(SeededRandom, RefusesAnEmptyRange) {
    SeededRandom random(1);
    // The bounds are inclusive, so 5..5 above is a valid range of one value and only a lowest
    // above the highest is empty.
    EXPECT_THROW(random.UniformInt(7, 6), std::invalid_argument);
}

}  // namespace
}  // namespace telvanor
