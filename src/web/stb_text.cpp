/*
 * Turns one line of UTF-8 text into a white RGBA image whose alpha is the glyphs' coverage. The
 * constructor loads the font, and Rasterise then works in passes: decode the text to glyph
 * indices, lay the pen positions out with kerning, draw each glyph into a shared coverage buffer,
 * and expand that buffer to RGBA. The stb font info points into data_, so those bytes must stay
 * unchanged for as long as font_ is used.
 */
#include "web/stb_text.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace telvanor {

struct StbTextRasteriser::Font {
    stbtt_fontinfo info;
};

namespace {

// The next code point of UTF-8 text from `at`, which moves past it; U+FFFD for a broken one.
std::uint32_t NextCodePoint(const std::string& text, std::size_t& at) {
    // Unsigned, because a plain char may be negative above 0x7f and would fail the range tests
    // below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at++);
    int more = 0;
    std::uint32_t code = first;
    // The lead byte gives the number of bytes to follow and the top bits of the code. For E2 82
    // AC, two follow, and the code grows from 0x2 to 0x82 to 0x20AC.
    if (first >= 0xf0) {
        more = 3;
        code = first & 0x07;
    } else if (first >= 0xe0) {
        more = 2;
        code = first & 0x0f;
    } else if (first >= 0xc0) {
        more = 1;
        code = first & 0x1f;
    } else if (first >= 0x80) {
        return 0xfffd;
    }
    for (; more > 0; --more) {
        // The offending byte is not consumed, so decoding resumes with it as a new lead byte; the
        // lead already read ensures progress.
        if (at >= text.size() || (byte(at) & 0xc0) != 0x80) {
            return 0xfffd;
        }
        code = (code << 6) | (byte(at++) & 0x3f);
    }
    return code;
}

}  // namespace

StbTextRasteriser::StbTextRasteriser(const std::filesystem::path& fontFile) : font_(new Font) {
    std::ifstream in(fontFile, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.empty() || stbtt_InitFont(&font_->info, data_.data(),
                                        stbtt_GetFontOffsetForIndex(data_.data(), 0)) == 0) {
        // A constructor that throws never gets its destructor run, so the font is freed here.
        delete font_;
        throw std::runtime_error("font " + fontFile.string() + ": cannot be read");
    }
}

StbTextRasteriser::~StbTextRasteriser() {
    delete font_;
}

std::optional<RasterText> StbTextRasteriser::Rasterise(const std::string& text, int pixelSize) {
    if (text.empty() || pixelSize <= 0) {
        return std::nullopt;
    }
    const stbtt_fontinfo& info = font_->info;
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // The font's em is `pixelSize` pixels, and a line is as high as the font's ascent and
    // descent, as SDL_ttf sizes the window's labels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    const int baseline = static_cast<int>(std::lround(static_cast<float>(ascent) * scale));
    // Descent is negative below the baseline, so subtracting it adds its depth. With ascent 1900,
    // descent -480 and scale 0.01, the baseline is at row 19 and the height is 24.
    const int height = static_cast<int>(std::lround(static_cast<float>(ascent - descent) * scale));

    std::vector<int> glyphs;
    for (std::size_t at = 0; at < text.size();) {
        glyphs.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(NextCodePoint(text, at))));
    }
    // The pen's place of every glyph, in font units scaled, then the line's width.
    std::vector<float> pens;
    float pen = 0.0f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        pens.push_back(pen);
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyphs[i], &advance, &bearing);
        pen += static_cast<float>(advance) * scale;
        if (i + 1 < glyphs.size()) {
            pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, glyphs[i], glyphs[i + 1])) *
                   scale;
        }
    }
    // Rounded up to keep the last partly covered column, and at least 1 so that glyphs without any
    // advance still give an image.
    const int width = std::max(1, static_cast<int>(std::ceil(pen)));

    std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * height, 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // The pen's fraction goes into the glyph's drawing and its whole part into `left`: a pen
        // at 12.4 draws with shift 0.4 from column 12 + x0.
        const float shift = pens[i] - std::floor(pens[i]);
        stbtt_GetGlyphBitmapBoxSubpixel(&info, glyphs[i], scale, scale, shift, 0.0f, &x0, &y0, &x1,
                                        &y1);
        const int glyphWidth = x1 - x0;
        const int glyphHeight = y1 - y0;
        // A space has an empty box; its advance is already in the later pens.
        if (glyphWidth <= 0 || glyphHeight <= 0) {
            continue;
        }
        std::vector<unsigned char> glyph(static_cast<std::size_t>(glyphWidth) * glyphHeight);
        stbtt_MakeGlyphBitmapSubpixel(&info, glyph.data(), glyphWidth, glyphHeight, glyphWidth,
                                      scale, scale, shift, 0.0f, glyphs[i]);
        const int left = static_cast<int>(std::floor(pens[i])) + x0;
        // y0 counts downwards from the baseline, so it is negative for the parts above it.
        const int top = baseline + y0;
        for (int y = 0; y < glyphHeight; ++y) {
            const int row = top + y;
            if (row < 0 || row >= height) {
                continue;
            }
            for (int x = 0; x < glyphWidth; ++x) {
                const int column = left + x;
                if (column < 0 || column >= width) {
                    continue;
                }
                unsigned char& out = coverage[static_cast<std::size_t>(row) * width + column];
                // The larger coverage wins where neighbouring boxes overlap, so an empty corner
                // does not erase a drawn edge and the byte cannot overflow.
                out = std::max(out, glyph[static_cast<std::size_t>(y) * glyphWidth + x]);
            }
        }
    }
    RasterText raster;
    raster.width = width;
    raster.height = height;
    raster.rgba.resize(coverage.size() * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        raster.rgba[i * 4 + 0] = 255;
        raster.rgba[i * 4 + 1] = 255;
        raster.rgba[i * 4 + 2] = 255;
        raster.rgba[i * 4 + 3] = coverage[i];
    }
    return raster;
}

}  // namespace telvanor
