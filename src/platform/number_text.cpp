/*
 * Turns real numbers into their shortest round-trip text and parses such text back. Writing first
 * finds the fewest digits and their exponent, then lays them out in fixed or scientific form; NaN
 * and infinities are handled before that, since they have no digits.
 */
#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace telvanor {

namespace {

// A finite value's shortest round-trip digits and the power of ten of the first one:
// 1234.5 is {"12345", 3}.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// A float is compared as a float, so 0.1f is satisfied by "0.1"; as a double its value would need
// many more digits.
template <typename Real>
bool ReadsBack(const char* text, Real value) {
    if constexpr (sizeof(Real) == sizeof(float)) {
        return std::strtof(text, nullptr) == value;
    } else {
        return std::strtod(text, nullptr) == value;
    }
}

template <typename Real>
Digits ShortestDigits(Real value) {
    // 9 significant digits always identify a float and 17 a double, so the loop can stop there
    // without checking.
    constexpr int MOST_DIGITS = sizeof(Real) == sizeof(float) ? 9 : 17;
    char text[64];
    for (int digits = 1;; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        if (digits == MOST_DIGITS || ReadsBack(text, value)) {
            break;
        }
    }
    // text is [-]d[.ddd]e(+|-)xx
    Digits result;
    const char* at = text;
    if (*at == '-') {
        result.negative = true;
        ++at;
    }
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            result.digits += *at;
        }
    }
    result.exponent = std::atoi(at + 1);
    while (result.digits.size() > 1 && result.digits.back() == '0') {
        result.digits.pop_back();
    }
    return result;
}

// A whole number is written with all its digits, as printf's %.0f does (1e23 is
// 99999999999999991611392), like to_chars; otherwise the shortest digits with a point.
std::string Fixed(const Digits& d, double value) {
    std::string text = d.negative ? "-" : "";
    const int count = static_cast<int>(d.digits.size());
    // No digit falls after the point: 1700000000 has digits "17" and exponent 9, and 10 >= 2. The
    // largest double has 309 digits, which fits the buffer, and printf writes the sign itself.
    if (d.exponent + 1 >= count) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        return whole;
    }
    // For 0.001 the digits are "1" and the exponent is -3, so two zeros follow the point.
    if (d.exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        text += d.digits;
    } else {
        // For 1234.5 the exponent is 3, so four digits go before the point and "5" after it.
        text += d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
        text += '.';
        text += d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
    }
    return text;
}

std::string Scientific(const Digits& d) {
    std::string text = d.negative ? "-" : "";
    text += d.digits.front();
    if (d.digits.size() > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    char exponent[16];
    // The exponent has at least two digits, which counts in the length comparison: 1e+05, but
    // 1e+100.
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}

template <typename Real>
std::string NonFinite(Real value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

template <typename Real>
std::string Shortest(Real value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    const Digits digits = ShortestDigits(value);
    std::string fixed = Fixed(digits, static_cast<double>(value));
    std::string scientific = Scientific(digits);
    // 10000 and 1e+04 are both five characters, so the fixed form stays; 100000 is longer than
    // 1e+05 and gives way to it.
    return scientific.size() < fixed.size() ? scientific : fixed;
}

}  // namespace

std::string ShortestText(double value) {
    return Shortest(value);
}

std::string ShortestText(float value) {
    return Shortest(value);
}

std::string ShortestFixedText(double value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    return Fixed(ShortestDigits(value), value);
}

std::optional<double> ParseReal(std::string_view text) {
    // strtod also takes leading spaces, a plus sign, hexadecimal and words: refuse them first.
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return std::nullopt;
        }
    }
    // Only a leading plus is refused here; the one in "1e+20" is part of the exponent.
    if (text.front() == '+') {
        return std::nullopt;
    }
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // Text such as "1-2" passes the character check, but strtod stops after the 1, so the end does
    // not match.
    if (end != copy.c_str() + copy.size() || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

}  // namespace telvanor
