#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gl/text_raster.h"
#include "platform/messages.h"

namespace telvanor {

// The labels in the player's language: the game's English texts translated by the current
// catalogue (platform/messages.h) on their way to a frontend's rasteriser.
class TranslatedText final : public TextRasteriser {
  public:
    explicit TranslatedText(std::unique_ptr<TextRasteriser> inner) : inner_(std::move(inner)) {}

    std::optional<RasterText> Rasterise(const std::string& text, int pixelSize) override {
        return inner_->Rasterise(Tr(text), pixelSize);
    }

  private:
    std::unique_ptr<TextRasteriser> inner_;
};

}  // namespace telvanor
