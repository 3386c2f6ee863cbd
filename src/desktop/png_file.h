#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace telvanor {

// Writes an RGBA image, rows from the top, to a PNG file; false when the file cannot be
// written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba);

}  // namespace telvanor
