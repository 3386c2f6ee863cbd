#include "desktop/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace telvanor {

namespace {

// Samples per pixel side: 4 x 4 samples smooth the edges.
constexpr int SAMPLES = 4;

// Everything is laid out on a unit square, y downwards.
bool InRoundedRect(glm::vec2 p, glm::vec2 low, glm::vec2 high, float radius) {
    const glm::vec2 centre = (low + high) * 0.5f;
    const glm::vec2 half = (high - low) * 0.5f;
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) -
               radius <=
           0.0f;
}

bool InRect(glm::vec2 p, glm::vec2 low, glm::vec2 high) {
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
}

bool InCircle(glm::vec2 p, glm::vec2 centre, float radius) {
    return glm::length(p - centre) <= radius;
}

constexpr glm::vec4 FRAME{0.96f, 0.96f, 0.93f, 1.0f};
constexpr glm::vec4 GLASS{0.70f, 0.85f, 0.97f, 1.0f};
constexpr glm::vec4 DIRT{0.47f, 0.37f, 0.25f, 1.0f};
constexpr glm::vec4 DIRT_DARK{0.30f, 0.23f, 0.16f, 1.0f};
constexpr glm::vec4 WALL{0.66f, 0.62f, 0.56f, 1.0f};
constexpr glm::vec4 ROOF{0.55f, 0.52f, 0.47f, 1.0f};
constexpr glm::vec4 CRANE{0.96f, 0.73f, 0.15f, 1.0f};
constexpr glm::vec4 ROPE{0.25f, 0.20f, 0.15f, 1.0f};
constexpr glm::vec4 OVERALL{0.15f, 0.40f, 0.80f, 1.0f};
constexpr glm::vec4 SKIN{1.0f, 0.80f, 0.65f, 1.0f};
constexpr glm::vec4 HELMET{1.0f, 0.82f, 0.10f, 1.0f};
constexpr glm::vec4 BUCKET{0.85f, 0.20f, 0.20f, 1.0f};

// The window of column c (0..2) and row r (0..2) whose glass is clean or dirty.
glm::vec4 Window(glm::vec2 p, glm::vec2 centre, bool clean, glm::vec4 under) {
    const glm::vec2 half{0.085f, 0.075f};
    if (!InRect(p, centre - half, centre + half)) {
        return under;
    }
    const glm::vec2 inner = half - glm::vec2(0.018f);
    if (!InRect(p, centre - inner, centre + inner)) {
        return FRAME;
    }
    const glm::vec2 local = (p - centre + inner) / (inner * 2.0f);  // 0..1 across the glass
    if (clean) {
        // A shine band across the clean glass.
        const float along = local.x + local.y;
        return std::abs(along - 0.8f) < 0.12f ? glm::vec4(1.0f) : GLASS;
    }
    return std::fmod(local.y * 4.0f, 1.0f) < 0.5f ? DIRT : DIRT_DARK;
}

// The picture at p; `fullBleed` paints the whole square (the sky above, the building's wall
// down to the bottom edge) instead of the rounded square.
glm::vec4 Paint(glm::vec2 p, bool fullBleed) {
    if (!fullBleed && !InRoundedRect(p, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.2f)) {
        return glm::vec4(0.0f);
    }
    const glm::vec4 skyTop{0.40f, 0.68f, 0.94f, 1.0f};
    const glm::vec4 skyLow{0.72f, 0.88f, 0.99f, 1.0f};
    glm::vec4 color = glm::mix(skyTop, skyLow, std::clamp(p.y, 0.0f, 1.0f));
    // The building's top, the roof's edge and three rows of three windows.
    if (InRect(p, {0.14f, 0.34f}, {0.86f, fullBleed ? 2.0f : 1.0f})) {
        color = WALL;
    }
    if (InRect(p, {0.11f, 0.30f}, {0.89f, 0.36f})) {
        color = ROOF;
    }
    // The middle row is swept clean up to the cleaner; the top row is still dirty; the bottom
    // row is clean.
    constexpr std::array<std::array<bool, 3>, 3> CLEAN = {
        {{false, false, false}, {true, true, false}, {true, true, true}}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const glm::vec2 centre{0.30f + 0.20f * static_cast<float>(c),
                                   0.48f + 0.19f * static_cast<float>(r)};
            color = Window(p, centre,
                           CLEAN[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], color);
        }
    }
    // The crane's arm and the rope down to the cleaner at the middle row's right window.
    if (InRect(p, {0.08f, 0.10f}, {0.80f, 0.15f})) {
        color = CRANE;
    }
    if (InRect(p, {0.694f, 0.15f}, {0.706f, 0.56f})) {
        color = ROPE;
    }
    const glm::vec2 cleaner{0.70f, 0.66f};
    if (InRoundedRect(p, cleaner + glm::vec2(-0.055f, -0.04f), cleaner + glm::vec2(0.055f, 0.08f),
                      0.02f)) {
        color = OVERALL;
    }
    if (InRect(p, cleaner + glm::vec2(0.05f, 0.03f), cleaner + glm::vec2(0.10f, 0.08f))) {
        color = BUCKET;
    }
    if (InCircle(p, cleaner + glm::vec2(0.0f, -0.075f), 0.042f)) {
        color = SKIN;
    }
    if (InCircle(p, cleaner + glm::vec2(0.0f, -0.09f), 0.046f) && p.y < cleaner.y - 0.095f) {
        color = HELMET;
    }
    // Arms up to the rope.
    if (InRect(p, cleaner + glm::vec2(-0.075f, -0.10f), cleaner + glm::vec2(-0.05f, -0.01f)) ||
        InRect(p, cleaner + glm::vec2(0.05f, -0.10f), cleaner + glm::vec2(0.075f, -0.01f))) {
        color = SKIN;
    }
    return color;
}

std::uint8_t Byte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A maskable icon may be cut to a circle of 0.4 of its size around the centre: the picture is
// drawn smaller, so that the cleaner and the windows stay within it.
constexpr float MASKABLE_SCALE = 0.72f;

std::vector<std::uint8_t> PaintIcon(int size, bool maskable) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float step = 1.0f / static_cast<float>(size * SAMPLES);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Colours are averaged weighted by their cover, so edges do not darken.
            glm::vec4 sum(0.0f);
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const glm::vec2 p{(static_cast<float>(x * SAMPLES + sx) + 0.5f) * step,
                                      (static_cast<float>(y * SAMPLES + sy) + 0.5f) * step};
                    const glm::vec4 c = maskable ? Paint((p - 0.5f) / MASKABLE_SCALE + 0.5f, true)
                                                 : Paint(p, false);
                    sum += glm::vec4(glm::vec3(c) * c.a, c.a);
                }
            }
            const float cover = sum.a / (SAMPLES * SAMPLES);
            const glm::vec3 color = sum.a > 0.0f ? glm::vec3(sum) / sum.a : glm::vec3(0.0f);
            rgba.insert(rgba.end(), {Byte(color.r), Byte(color.g), Byte(color.b), Byte(cover)});
        }
    }
    return rgba;
}

}  // namespace

std::vector<std::uint8_t> PaintAppIcon(int size) {
    return PaintIcon(size, false);
}

std::vector<std::uint8_t> PaintMaskableAppIcon(int size) {
    return PaintIcon(size, true);
}

}  // namespace telvanor
