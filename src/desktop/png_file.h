#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace telvanor {

// Writes an RGBA image, rows from the top, to a PNG file, replacing it whole (a link there is
// replaced, not followed); why not when the file cannot be written.
std::optional<std::string> WritePng(const std::filesystem::path& file, int width, int height,
                                    std::span<const std::uint8_t> rgba);

}  // namespace telvanor
