/*
 * Checks that text becomes a number only when the whole of it is decimal digits, with a leading
 * minus if permitted, and the value fits the type asked for. Anything else gives an empty
 * optional, which keeps a failed parse apart from a real 0.
 */
#include "platform/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace telvanor {
namespace {

TEST(ParseWholeNumber, ReadsDecimalDigitsAndNothingElse) {
    struct Row {
        std::string_view text;
        std::optional<int> allowed;  // Minus::Allowed
        // Refusal is about the sign, not the value: "-0" fails here although it reads as 0 when a
        // minus is allowed.
        std::optional<int> refused;  // Minus::Refused
    };
    const Row rows[] = {
        {"0", 0, 0},
        {"316", 316, 316},
        {"007", 7, 7},
        {"-4", -4, std::nullopt},
        {"-0", 0, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, std::nullopt},  // past int
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+3", std::nullopt, std::nullopt},
        {" 3", std::nullopt, std::nullopt},
        {"3 ", std::nullopt, std::nullopt},
        {"3.0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"2,3", std::nullopt, std::nullopt},
        {"twelve", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseWholeNumber<int>(row.text), row.allowed) << "'" << row.text << "'";
        EXPECT_EQ(ParseWholeNumber<int>(row.text, Minus::Refused), row.refused)
            << "'" << row.text << "'";
    }
}

TEST(ParseWholeNumber, TakesTheRangeOfTheTypeAskedFor) {
    EXPECT_EQ(ParseWholeNumber<std::uint64_t>("18446744073709551615"),
              std::uint64_t{18446744073709551615ULL});
    // A minus is allowed by default, yet the result must be empty and not wrap round to the
    // largest value.
    EXPECT_EQ(ParseWholeNumber<std::uint64_t>("-1"), std::nullopt);
    EXPECT_EQ(ParseWholeNumber<std::int64_t>("-9000000000"), std::int64_t{-9000000000});
    // Cut down to 32 bits this would read as 410065408, so the range has to be checked.
    EXPECT_EQ(ParseWholeNumber<std::int32_t>("9000000000"), std::nullopt);
}

}  // namespace
}  // namespace telvanor
