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

// The text at the largest pixel size up to `pixelSize` whose lines fit `width` x `height`
// pixels (the label's room), and that size; at least the smallest size drawn. Nothing when
// the text cannot be drawn.
struct FittedText {
    RasterText pixels;
    int pixelSize = 0;
};
std::optional<FittedText> RasteriseToFit(TextRasteriser& text, const std::string& label,
                                         int pixelSize, float width, float height);
inline constexpr int SMALLEST_LABEL_PIXELS = 6;

}  // namespace telvanor
