#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvanor {

// Real numbers as text and back, written with the C library's printf and strtod so that the
// browser build's standard library (which has no floating-point to_chars or from_chars) gives
// the same text as the desktop's.

// The shortest text that reads back as the same value, in fixed or scientific notation,
// whichever is shorter (fixed on a tie): 1.25, 1e+20, 0.001. What std::to_chars(value) writes.
std::string ShortestText(double value);
// The same for a float: the fewest digits that read back as the same float.
std::string ShortestText(float value);
// The shortest text that reads back as the same value, never with an exponent: 1, 0.5,
// 1700000000. What std::to_chars(value, std::chars_format::fixed) writes.
std::string ShortestFixedText(double value);

// The whole text as a real number in the form std::from_chars reads (an optional minus,
// digits with an optional point, an optional exponent); nothing for anything else, for text
// left over, or for a value out of the double's range.
std::optional<double> ParseReal(std::string_view text);

}  // namespace telvanor
