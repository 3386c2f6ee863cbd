// Smooth edges: the renderer drawing multisampled into its own framebuffer and resolving it
// into the window's, or drawing soft edges over its boxes' outlines, on OpenGL 3.3 and on
// OpenGL ES 3.0 (the offscreen GL driver), and the choice the window and the headless
// pictures make.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/gl_window.h"
#include "desktop/headless_shot.h"
#include "gl/gl_renderer.h"
#include "render/frame.h"

namespace {

using telvanor::GlRenderer;
using telvanor::OpenWindow;
using telvanor::ReadWindow;
using telvanor::Smoothing;
using telvanor::SmoothingFor;
using telvanor::UseHeadlessDrivers;
using telvanor::Window;
namespace render = telvanor::render;

// Labels are not drawn here.
class NoText : public telvanor::TextRasteriser {
  public:
    std::optional<telvanor::RasterText> Rasterise(const std::string&, int) override {
        return std::nullopt;
    }
};

constexpr int SIZE = 96;

// A red box turned 25 degrees about the view's axis, filling a third of a blue sky, seen as
// the game's camera sees (its z into the picture) over a drawable area `size` pixels square.
render::Frame TurnedBox(int size) {
    render::Frame frame;
    frame.drawableWidth = size;
    frame.drawableHeight = size;
    frame.view = {0, 0, size, size};
    frame.sky = frame.horizon = {0.1f, 0.2f, 0.9f, 1.0f};
    frame.hasScene = true;
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    frame.viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f) * view;
    frame.wideViewProjection = frame.viewProjection;
    render::Box box;
    box.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 6)),
                                       glm::radians(25.0f), glm::vec3(0, 0, 1)),
                           glm::vec3(2.5f, 2.5f, 1.0f));
    box.color = {1.0f, 0.1f, 0.1f, 1.0f};
    frame.boxes.push_back(box);
    return frame;
}

// The pixels of the lower left `size` square that are neither the box's red nor the sky's
// blue but a mix of the two: an edge's pixels, smoothed.
int MixedPixels(int size) {
    const std::vector<std::uint8_t> rgba = ReadWindow(size, size);
    int mixed = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        mixed += rgba[i] > 70 && rgba[i + 2] > 70 ? 1 : 0;
    }
    return mixed;
}

struct Context {
    const char* name;
    const char* glVersion;  // MESA_GL_VERSION_OVERRIDE: 3.1 leaves the game OpenGL ES only
    bool desktopGl;
};

void PrintTo(const Context& context, std::ostream* out) {
    *out << context.name;
}

class MultisampleTest : public ::testing::TestWithParam<Context> {
  protected:
    void SetUp() override {
        UseHeadlessDrivers();
        if (GetParam().glVersion != nullptr) {
            setenv("MESA_GL_VERSION_OVERRIDE", GetParam().glVersion, 1);
        }
        std::ostringstream why;
        ASSERT_TRUE(OpenWindow(window, SIZE, SIZE, true, why)) << why.str();
        unsetenv("MESA_GL_VERSION_OVERRIDE");
        ASSERT_EQ(epoxy_is_desktop_gl(), GetParam().desktopGl)
            << "the context is not " << GetParam().name;
    }
    Window window;
};

// Straight, an edge is a staircase of the box's and the sky's pixels; multisampled or with
// soft edges, its pixels mix the two: also when more samples are asked for than the driver
// has, and after the drawable area changes size; soft edges only up to their size.
TEST_P(MultisampleTest, EdgesAreSmoothOnlyWhenAsked) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    struct Case {
        const char* name;
        Smoothing smoothing;
        bool sampled;
        bool smoothAtFull;  // at SIZE x SIZE
        bool smoothAtHalf;  // at half of it each way
    };
    for (const Case& c : {
             Case{"none", {0, 0}, false, false, false},
             Case{"one sample", {1, 0}, false, false, false},
             Case{"four samples", {4, 0}, true, true, true},
             Case{"more samples than the driver has", {64, 0}, true, true, true},
             Case{"soft edges", {0, SIZE * SIZE}, false, true, true},
             Case{"soft edges up to half the size", {0, SIZE * SIZE / 4}, false, false, true},
             Case{"samples before soft edges", {4, SIZE * SIZE}, true, true, true},
         }) {
        GlRenderer renderer(std::make_unique<NoText>(), c.smoothing);
        for (const int size : {SIZE, SIZE / 2}) {
            renderer.Draw(TurnedBox(size));
            const int mixed = MixedPixels(size);
            if (c.sampled) {
                EXPECT_GE(renderer.Samples(), 2) << c.name;
                EXPECT_LE(renderer.Samples(), most) << c.name;
            } else {
                EXPECT_EQ(renderer.Samples(), 0) << c.name;
            }
            if (size == SIZE ? c.smoothAtFull : c.smoothAtHalf) {
                // The box's outline is over one and a half times the picture's side long;
                // most of its pixels are a mix.
                EXPECT_GT(mixed, size / 2) << c.name << " at " << size;
            } else {
                EXPECT_EQ(mixed, 0) << c.name << " at " << size;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Contexts, MultisampleTest,
                         ::testing::Values(Context{"OpenGL", nullptr, true},
                                           Context{"OpenGLES", "3.1", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// What the window and the pictures ask for: TELVANOR_SAMPLES samples when it is a number of
// them, a message and nothing when it is not; else 4 samples for a picture, and for a window
// on this machine's software rasteriser no samples but soft edges up to their size.
TEST(SmoothingFor, TheEnvironmentOrTheRasteriserDecides) {
    UseHeadlessDrivers();
    Window window;
    std::ostringstream why;
    ASSERT_TRUE(OpenWindow(window, 16, 16, true, why)) << why.str();
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer.find("llvmpipe"), std::string::npos)
        << "the tests expect llvmpipe, not " << renderer;
    struct Case {
        const char* variable;  // nullptr for unset
        bool still;
        std::optional<Smoothing> smoothing;
    };
    const Smoothing soft{0, telvanor::SOFT_EDGES_UP_TO_PIXELS};
    for (const Case& c : {Case{nullptr, true, Smoothing{4, 0}}, Case{nullptr, false, soft},
                          Case{"0", true, Smoothing{0, 0}}, Case{"0", false, Smoothing{0, 0}},
                          Case{"8", false, Smoothing{8, 0}}, Case{"16", false, Smoothing{16, 0}},
                          Case{"17", false, {}}, Case{"", true, {}}, Case{"4x", true, {}},
                          Case{"-1", false, {}}, Case{"\x1b[2J", false, {}}}) {
        if (c.variable != nullptr) {
            setenv("TELVANOR_SAMPLES", c.variable, 1);
        } else {
            unsetenv("TELVANOR_SAMPLES");
        }
        std::ostringstream err;
        const std::optional<Smoothing> smoothing = SmoothingFor(c.still, err);
        unsetenv("TELVANOR_SAMPLES");
        const std::string named = std::string(c.variable != nullptr ? c.variable : "unset") +
                                  (c.still ? " for a picture" : " for a window");
        ASSERT_EQ(smoothing.has_value(), c.smoothing.has_value()) << named << ": " << err.str();
        if (c.smoothing) {
            EXPECT_EQ(smoothing->samples, c.smoothing->samples) << named;
            EXPECT_EQ(smoothing->softEdgesUpToPixels, c.smoothing->softEdgesUpToPixels) << named;
            EXPECT_EQ(err.str(), "") << named;
        } else {
            EXPECT_NE(err.str().find("TELVANOR_SAMPLES is a number of samples"), std::string::npos)
                << err.str();
            EXPECT_EQ(err.str().find('\x1b'), std::string::npos)
                << "the value reached the terminal raw";
        }
    }
}

}  // namespace
