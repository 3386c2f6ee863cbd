#pragma once

#include <cstdint>
#include <vector>

namespace telvanor {

// The game's icon, painted by code: a rounded square of sky with the top of a building, its
// grid of windows (some clean, some dirty), the crane's arm and the cleaner hanging on his
// rope. RGBA, rows from the top, `size` x `size` pixels, transparent outside the rounded square.
std::vector<std::uint8_t> PaintAppIcon(int size);

// The same picture as a maskable icon (a phone cuts it to its own shape): the whole square
// painted, the picture smaller so that all of it lies in the middle circle every mask keeps.
std::vector<std::uint8_t> PaintMaskableAppIcon(int size);

}  // namespace telvanor
