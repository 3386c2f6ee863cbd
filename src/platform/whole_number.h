#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace telvanor {

// Whether a whole number may be negative, written with a leading '-'.
enum class Minus { Allowed, Refused };

// The whole number that `text` writes in decimal digits, with a leading '-' when it is
// negative and `minus` allows it. Any other text gives nothing: an empty text, a '+', blanks,
// a fraction, anything after the digits, or a number outside the range of Number. Every
// option, file line and name of the game that holds a whole number is read here.
template <std::integral Number>
std::optional<Number> ParseWholeNumber(std::string_view text, Minus minus = Minus::Allowed) {
    if (text.empty() || (minus == Minus::Refused && text.front() == '-')) {
        return std::nullopt;
    }
    Number value{};
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

}  // namespace telvanor
