#pragma once

#include <SDL_ttf.h>

#include <map>

#include "gl/text_raster.h"

namespace telvanor {

// The window's labels rasterised by SDL_ttf in Comfortaa Bold, one font per pixel size.
class SdlTextRasteriser final : public TextRasteriser {
  public:
    // Throws std::runtime_error when SDL_ttf or the font cannot be opened.
    SdlTextRasteriser();
    SdlTextRasteriser(const SdlTextRasteriser&) = delete;
    SdlTextRasteriser& operator=(const SdlTextRasteriser&) = delete;
    ~SdlTextRasteriser() override;

    std::optional<RasterText> Rasterise(const std::string& text, int pixelSize) override;

  private:
    std::map<int, TTF_Font*> fonts_;
};

}  // namespace telvanor
