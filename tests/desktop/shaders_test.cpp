// The game's shaders, every variant of them, compile and link both as GLSL 3.30 core (the
// desktop) and as GLSL ES 3.00 (WebGL 2 and GLES 3) with nothing but their version lines
// changed, on the offscreen GL driver.

#include "render/shaders.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

#include "render/frame.h"

namespace {

namespace shaders = telvanor::render::shaders;

// One kind of GL to test on: the context SDL is asked for and the text put ahead of each shader
// source. The two must agree, since a driver takes a #version line only when the context supports
// that version.
struct Version {
    const char* name;
    int profile;  // SDL's context profile
    int major;
    int minor;
    // Must end in a newline: the parts of a source are joined with nothing between them, and the
    // #define that may follow has to start a line of its own.
    const char* firstLines;
};

// Test names and failures show the version's name.
void PrintTo(const Version& version, std::ostream* out) {
    *out << version.name;
}

// Compiles one source after the version's first lines and the variant's definition: the log
// when it fails, else empty.
std::string CompileError(GLenum kind, const char* firstLines, const std::string& define,
                         const char* source, GLuint& out) {
    // The caller gets the shader even when it does not compile, and has to delete it either way.
    out = glCreateShader(kind);
    // GLSL allows only blanks and comments ahead of #version, so the version's lines come first
    // and the definition after them.
    const std::array<const char*, 3> parts = {firstLines, define.c_str(), source};
    glShaderSource(out, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok != 0) {
        return {};
    }
    std::array<char, 4096> log{};
    glGetShaderInfoLog(out, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return std::string("does not compile: ") + log.data();
}

class ShadersTest : public ::testing::TestWithParam<Version> {};

TEST_P(ShadersTest, CompileAndLink) {
    const Version& version = GetParam();
    // SDL picks its video driver in SDL_Init, so this has to come before it; the 1 replaces a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // These count only for what is created afterwards, so they are set before the window and its
    // context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, version.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version.minor);
    SDL_Window* window = SDL_CreateWindow("shaders", 0, 0, 16, 16, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    // The fragment shaders come in one variant for each surface and each canvas shape.
    struct Program {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* variable;
        int variants;
    };
    // Variants run from 0 to variants - 1. The ui count is Star's value plus one so that Star
    // itself is included; a shape with a higher value would go untested until the count is raised.
    for (const Program& program :
         {Program{"mesh", shaders::MESH_VERTEX, shaders::MESH_FRAGMENT, "LOOK",
                  telvanor::render::MESH_LOOKS},
          Program{"ui", shaders::UI_VERTEX, shaders::UI_FRAGMENT, "SHAPE",
                  static_cast<int>(telvanor::render::Shape::Star) + 1},
          Program{"sky", shaders::SKY_VERTEX, shaders::SKY_FRAGMENT, "SKY", 1},
          Program{"window", shaders::WINDOW_VERTEX, shaders::WINDOW_FRAGMENT, "LOOK",
                  2 + telvanor::render::DIRT_LOOKS}}) {
        for (int variant = 0; variant < program.variants; ++variant) {
            SCOPED_TRACE(std::string(program.name) + " " + program.variable + " " +
                         std::to_string(variant));
            // The first ui variant gets "#define SHAPE 0"; the newline keeps the shader's own
            // first line out of the macro.
            const std::string define =
                "#define " + std::string(program.variable) + ' ' + std::to_string(variant) + '\n';
            GLuint vs = 0;
            GLuint fs = 0;
            // EXPECT rather than ASSERT, so that one broken variant does not hide the others. The
            // vertex shader has no variants and gets an empty definition.
            EXPECT_EQ(CompileError(GL_VERTEX_SHADER, version.firstLines, "", program.vertex, vs),
                      "");
            EXPECT_EQ(
                CompileError(GL_FRAGMENT_SHADER, version.firstLines, define, program.fragment, fs),
                "");
            // Linking finds what compiling each stage alone cannot, such as a fragment input the
            // vertex shader does not write.
            const GLuint linked = glCreateProgram();
            glAttachShader(linked, vs);
            glAttachShader(linked, fs);
            glLinkProgram(linked);
            GLint ok = 0;
            glGetProgramiv(linked, GL_LINK_STATUS, &ok);
            EXPECT_NE(ok, 0) << "does not link";
            glDeleteProgram(linked);
            glDeleteShader(vs);
            glDeleteShader(fs);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Versions, ShadersTest,
                         ::testing::Values(Version{"glsl330", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3,
                                                   shaders::DESKTOP_VERSION},
                                           Version{"glsles300", SDL_GL_CONTEXT_PROFILE_ES, 3, 0,
                                                   shaders::ES_VERSION}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
