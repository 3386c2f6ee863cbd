/*
 * Compares the number formatting and parsing with the standard library. ShortestText and
 * ShortestFixedText must equal the output of to_chars character for character, and ParseReal must
 * accept the listed from_chars forms and refuse the rest. Picked edge values are joined by
 * thousands from generators with fixed seeds, so a failure comes back on the next run. Building it
 * needs a library whose to_chars handles floating point.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace telvanor {
namespace {

// The desktop's standard library has floating-point to_chars: the text must be the same, so
// the browser build's dumps and traces read exactly as the desktop's.
template <typename Real>
std::string ToChars(Real value) {
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc{});
    // to_chars writes no terminating null, so the string is made from the two ends.
    return {buffer, end};
}

std::string ToCharsFixed(double value) {
    // Fixed text has no exponent and gets long: the largest double takes 309 characters and the
    // smallest, 5e-324, takes 326. The buffer must hold both.
    char buffer[512];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    EXPECT_EQ(error, std::errc{});
    return {buffer, end};
}

std::vector<double> SampleDoubles() {
    // -0.0 must keep its sign. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is
    // stored as 9007199254740992. 1e22 is the last power of ten that a double holds exactly, and
    // 1e23 the first that it does not.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  1.25,
                                  0.1,
                                  0.001,
                                  0.0001,
                                  1e-5,
                                  123456789.0,
                                  1700000000.0,
                                  1e15,
                                  1e16,
                                  1e20,
                                  1e21,
                                  1e22,
                                  1e23,
                                  9007199254740993.0,
                                  6.116666666666666,
                                  1.0 / 3.0,
                                  2.0 / 3.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::epsilon()};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach exponents of all sizes, which evenly spread numbers would not.
        std::uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // Bit patterns with all exponent bits set are infinities or NaN and are left out.
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        // Sixty-fourths from -500 to 1062.484375 are exact in binary; the thousandths on the next
        // line, 0 to 999.999, mostly are not.
        values.push_back(static_cast<double>(random() % 100000) / 64.0 - 500.0);
        values.push_back(static_cast<double>(random() % 1000000) / 1000.0);
    }
    return values;
}

TEST(NumberTextTest, DoublesReadAsToCharsWritesThem) {
    for (double value : SampleDoubles()) {
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(ShortestText(value), ToChars(value)) << "bits of " << value;
        ASSERT_EQ(ShortestFixedText(value), ToCharsFixed(value)) << "bits of " << value;
    }
}

TEST(NumberTextTest, FloatsReadAsToCharsWritesThem) {
    // 16777217 is 2^24 + 1, one more than a float can hold exactly, so it is stored as 16777216.
    std::vector<float> values = {0.0f,
                                 1.0f,
                                 0.1f,
                                 1.25f,
                                 -3.5f,
                                 16777217.0f,
                                 1e-7f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min()};
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = random();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        values.push_back(static_cast<float>(random() % 100000) / 100.0f);
    }
    for (float value : values) {
        ASSERT_EQ(ShortestText(value), ToChars(value)) << value;
    }
}

TEST(NumberTextTest, ParsesWhatFromCharsReadsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An empty value means that the text is refused. Digits may be missing on one side of the
    // point but not on both, and the whole text must be used up, so a space at either end fails. A
    // leading plus is refused though the exponent may have one, and 1e999 is too large for a
    // double.
    const Case cases[] = {
        {"1", 1.0},      {"-2.5", -2.5}, {"0.25", 0.25},  {".5", 0.5}, {"5.", 5.0},
        {"1e3", 1000.0}, {"1E-2", 0.01}, {"1e+2", 100.0}, {"", {}},    {"+1", {}},
        {" 1", {}},      {"1 ", {}},     {"0x10", {}},    {"1e", {}},  {"-", {}},
        {".", {}},       {"1.2.3", {}},  {"1e999", {}},   {"abc", {}}, {"1,5", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseReal(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace telvanor
