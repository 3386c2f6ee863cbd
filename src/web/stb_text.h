#pragma once

#include <filesystem>
#include <vector>

#include "gl/text_raster.h"

namespace telvanor {

// The page's labels rasterised by stb_truetype in Comfortaa Bold, read once from the file
// packed with the page. Sized as the window's SDL_ttf does: the pixel size is the font's em,
// and a line is as high as its ascent and descent.
class StbTextRasteriser final : public TextRasteriser {
  public:
    // Throws std::runtime_error when the font file cannot be read or is not a font.
    explicit StbTextRasteriser(const std::filesystem::path& fontFile);
    StbTextRasteriser(const StbTextRasteriser&) = delete;
    StbTextRasteriser& operator=(const StbTextRasteriser&) = delete;
    ~StbTextRasteriser() override;

    std::optional<RasterText> Rasterise(const std::string& text, int pixelSize) override;

  private:
    struct Font;
    std::vector<unsigned char> data_;
    Font* font_;
};

}  // namespace telvanor
