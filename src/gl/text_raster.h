#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvanor {

// A line of text as pixels: white, with its coverage in alpha, RGBA rows from the top.
struct RasterText {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Turns the canvas's labels into pixels for the GL backend, in the game's font (Comfortaa
// Bold): SDL_ttf in the window, stb_truetype in the browser.
class TextRasteriser {
  public:
    virtual ~TextRasteriser() = default;
    // The text (UTF-8) at this pixel size; nothing when it cannot be drawn.
    virtual std::optional<RasterText> Rasterise(const std::string& text, int pixelSize) = 0;
};

}  // namespace telvanor
