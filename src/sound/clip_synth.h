#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace telvanor {

// The game's sounds, made by our own synthesis rather than loaded from files, so every
// frontend plays the same clips: squeak, steps, bump, jingles and whoosh.

// The samples (mono, 16 bit, at `rate`) of one of the game's clips by its scene name; empty
// for a name the game does not use.
std::vector<std::int16_t> SynthesiseClip(std::string_view name, int rate);

// The scene names of every clip the game plays.
std::span<const std::string_view> ClipNames();

}  // namespace telvanor
