// The window looks are told apart without colour: each of the seven dirt looks and the clean
// one, drawn as the renderer draws them once into a 256 x 256 texture (WINDOW_FRAGMENT), differs
// from every other in greyscale and as a deuteranope sees it, by a margin a player sees at a
// glance on a small window.
//
// A look is compared as a player sees a small window: its glass in 4 x 4 patches, each the
// mean colour of its texels. Two looks differ by the root mean square over the patches of the
// difference in CIE L* (greyscale) or of the CIE76 colour difference (deutan: the colours
// first passed through the deuteranopia matrix of Machado, Oliveira and Fernandes, 2009, at
// severity 1.0), the smaller of that and the same with one of them mirrored (every other
// window shows its look mirrored). The margins are in docs/decisions.md.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/frame.h"
#include "render/shaders.h"

namespace {

namespace shaders = telvanor::render::shaders;

constexpr int SIZE = 256;  // as the renderer bakes them
constexpr int PATCHES = 4;
// The glass: inside the frame, 0.41 of the face from its middle each way.
constexpr int GLASS_FROM = static_cast<int>((0.5 - 0.40) * SIZE);
constexpr int GLASS_TO = static_cast<int>((0.5 + 0.40) * SIZE);
// The least difference between any two looks.
constexpr double GREY_MARGIN = 10.0;    // L*
constexpr double DEUTAN_MARGIN = 12.0;  // CIE76 delta E

const char* const NAMES[] = {"clean",     "grime", "streaks", "smudges",
                             "droppings", "dust",  "moss",    "soot"};

using Color = std::array<double, 3>;

double Linear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65) of a linear sRGB colour.
Color Lab(const Color& rgb) {
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// Deuteranopia, Machado et al. 2009, severity 1.0, on linear RGB.
Color Deutan(const Color& rgb) {
    constexpr double M[3][3] = {{0.367322, 0.860646, -0.227968},
                                {0.280085, 0.672501, 0.047413},
                                {-0.011820, 0.042940, 0.968881}};
    Color out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = std::clamp(M[i][0] * rgb[0] + M[i][1] * rgb[1] + M[i][2] * rgb[2], 0.0, 1.0);
    }
    return out;
}

// A look's glass as patches of mean linear colour, row by row from the bottom.
using Patches = std::array<Color, PATCHES * PATCHES>;

Patches PatchesOf(const std::vector<std::uint8_t>& rgba, bool mirrored) {
    Patches patches{};
    std::array<int, PATCHES * PATCHES> counts{};
    const int span = GLASS_TO - GLASS_FROM;
    for (int y = GLASS_FROM; y < GLASS_TO; ++y) {
        for (int x = GLASS_FROM; x < GLASS_TO; ++x) {
            const int column = (mirrored ? GLASS_TO - 1 - x : x - GLASS_FROM) * PATCHES / span;
            const int row = (y - GLASS_FROM) * PATCHES / span;
            const std::size_t at = (static_cast<std::size_t>(y) * SIZE + x) * 4;
            Color& patch = patches[static_cast<std::size_t>(row * PATCHES + column)];
            for (int c = 0; c < 3; ++c) {
                patch[c] += Linear(rgba[at + c] / 255.0);
            }
            ++counts[static_cast<std::size_t>(row * PATCHES + column)];
        }
    }
    for (std::size_t i = 0; i < patches.size(); ++i) {
        for (double& channel : patches[i]) {
            channel /= counts[i];
        }
    }
    return patches;
}

// The root mean square over the patches of the difference as `seen`.
template <typename Seen>
double Difference(const Patches& a, const Patches& b, Seen seen) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Color p = seen(a[i]);
        const Color q = seen(b[i]);
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            d2 += (p[c] - q[c]) * (p[c] - q[c]);
        }
        sum += d2;
    }
    return std::sqrt(sum / static_cast<double>(a.size()));
}

Color Grey(const Color& rgb) {
    return {Lab(rgb)[0], 0.0, 0.0};
}
Color DeutanLab(const Color& rgb) {
    return Lab(Deutan(rgb));
}

class DirtLooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("looks", 0, 0, 16, 16, SDL_WINDOW_OPENGL);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (context_ != nullptr) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
    }

    // The look drawn as the renderer bakes it, its texels bottom row first.
    static std::vector<std::uint8_t> Bake(int look) {
        auto compile = [](GLenum kind, const std::string& define, const char* source) {
            const GLuint shader = glCreateShader(kind);
            const std::array<const char*, 3> parts = {shaders::DESKTOP_VERSION, define.c_str(),
                                                      source};
            glShaderSource(shader, 3, parts.data(), nullptr);
            glCompileShader(shader);
            return shader;
        };
        const GLuint program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, "", shaders::WINDOW_VERTEX);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, "#define LOOK " + std::to_string(look) + "\n",
                                  shaders::WINDOW_FRAGMENT);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLuint texture = 0;
        GLuint framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const std::array<float, 12> quad = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        GLuint vao = 0;
        GLuint vbo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, SIZE, SIZE);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(SIZE) * SIZE * 4);
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        return rgba;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

TEST_F(DirtLooksTest, EveryPairIsToldApartInGreyscaleAndByADeuteranope) {
    constexpr int LOOKS = 1 + telvanor::render::DIRT_LOOKS;
    std::array<Patches, LOOKS> plain{};
    std::array<Patches, LOOKS> mirrored{};
    for (int k = 0; k < LOOKS; ++k) {
        const std::vector<std::uint8_t> rgba =
            Bake(static_cast<int>(telvanor::render::Surface::Clean) + k);
        plain[static_cast<std::size_t>(k)] = PatchesOf(rgba, false);
        mirrored[static_cast<std::size_t>(k)] = PatchesOf(rgba, true);
    }
    std::ostringstream table;
    for (std::size_t a = 0; a < LOOKS; ++a) {
        table << NAMES[a] << " L*:";
        for (const Color& patch : plain[a]) {
            table << ' ' << static_cast<int>(Lab(patch)[0]);
        }
        table << '\n';
    }
    table << "look pair: greyscale dL*, deutan dE\n";
    for (std::size_t a = 0; a < LOOKS; ++a) {
        for (std::size_t b = a + 1; b < LOOKS; ++b) {
            const double grey = std::min(Difference(plain[a], plain[b], Grey),
                                         Difference(plain[a], mirrored[b], Grey));
            const double deutan = std::min(Difference(plain[a], plain[b], DeutanLab),
                                           Difference(plain[a], mirrored[b], DeutanLab));
            table << NAMES[a] << " / " << NAMES[b] << ": " << grey << ", " << deutan << '\n';
            EXPECT_GE(grey, GREY_MARGIN) << NAMES[a] << " and " << NAMES[b] << " in greyscale";
            EXPECT_GE(deutan, DEUTAN_MARGIN) << NAMES[a] << " and " << NAMES[b] << " for a deutan";
        }
    }
    if (HasFailure()) {
        std::cout << table.str();
    }
}

}  // namespace
