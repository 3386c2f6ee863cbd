/*
 * Draws strings with SDL_ttf and returns them as tightly packed RGBA pixels. The constructor
 * starts the library and opens the font at size 32; Rasterise opens further sizes on first use and
 * keeps them in fonts_. The destructor closes every font before shutting SDL_ttf down, an order
 * the library requires.
 */
#include "desktop/sdl_text.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace telvanor {

namespace {

constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

}  // namespace

SdlTextRasteriser::SdlTextRasteriser() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    }
    if (TTF_Font* font = TTF_OpenFont(FONT_FILE, 32); font != nullptr) {
        fonts_[32] = font;
    } else {
        // The message is copied before TTF_Quit can disturb it. The shutdown happens here because
        // a constructor that throws gets no destructor call.
        const std::string reason = TTF_GetError();
        TTF_Quit();
        throw std::runtime_error(std::string("font ") + FONT_FILE + ": " + reason);
    }
}

SdlTextRasteriser::~SdlTextRasteriser() {
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

std::optional<RasterText> SdlTextRasteriser::Rasterise(const std::string& text, int pixelSize) {
    // A reference into the map, so opening the font below also stores it. A failed open leaves a
    // null entry, and the next call with that size tries again.
    TTF_Font*& font = fonts_[pixelSize];
    if (font == nullptr) {
        font = TTF_OpenFont(FONT_FILE, pixelSize);
        if (font == nullptr) {
            return std::nullopt;
        }
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
    if (rendered == nullptr) {
        return std::nullopt;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A whatever the machine's byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return std::nullopt;
    }
    RasterText out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < rgba->h; ++row) {
        // Copied row by row because a surface's pitch may exceed width times 4: at width 5 and
        // pitch 32, row 2 moves from byte 64 to byte 40.
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(row) * rgba->w * 4,
                    pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace telvanor
