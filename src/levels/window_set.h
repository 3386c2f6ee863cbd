#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

// A set of a floor's windows, by window index, as a fixed number of 64-bit words. The searches
// keep one per state, so its size is a template parameter: one word for the regular floors, more
// for the large epic floors and for whatever a designer puts in a file.
namespace telvanor {

template <std::size_t WORDS>
struct WindowSet {
    std::array<std::uint64_t, WORDS> words{};

    void Add(int window) {
        words[static_cast<std::size_t>(window) / 64] |= std::uint64_t{1} << (window % 64);
    }
    bool Has(int window) const {
        return (words[static_cast<std::size_t>(window) / 64] >> (window % 64)) & 1U;
    }
    int Count() const {
        int count = 0;
        for (std::uint64_t word : words) {
            count += std::popcount(word);
        }
        return count;
    }
    WindowSet& operator|=(const WindowSet& other) {
        for (std::size_t i = 0; i < WORDS; ++i) {
            words[i] |= other.words[i];
        }
        return *this;
    }
    friend WindowSet operator|(WindowSet a, const WindowSet& b) { return a |= b; }
    friend bool operator==(const WindowSet&, const WindowSet&) = default;

    std::uint64_t Hash() const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
        for (std::uint64_t word : words) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
            hash ^= hash >> 31;
        }
        return hash;
    }
};

// The window set sizes the searches are built for; the largest holds a 50 by 50 floor.
inline constexpr std::size_t MAX_WINDOW_SET_WORDS = 40;

// Calls `body.template operator()<WORDS>()` with the smallest window set size that holds
// `windows` windows. Throws std::length_error for more windows than any floor can hold.
template <typename Body>
decltype(auto) WithWindowSetFor(int windows, Body&& body) {
    if (windows <= 64) {
        return body.template operator()<1>();
    }
    if (windows <= 128) {
        return body.template operator()<2>();
    }
    if (windows <= 256) {
        return body.template operator()<4>();
    }
    if (windows <= 512) {
        return body.template operator()<8>();
    }
    if (windows <= static_cast<int>(MAX_WINDOW_SET_WORDS * 64)) {
        return body.template operator()<MAX_WINDOW_SET_WORDS>();
    }
    throw std::length_error("a floor with more windows than a 50 by 50 grid");
}

}  // namespace telvanor
