#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace telvanor {

class GameObject;
class ParticleSystem;
class Runtime;

// Draws the game's scene with OpenGL: the sky, then every visible mesh of the scene through
// the main camera (perspective, lit boxes shaped by mesh name, windows by a shader that reads
// the look's name and float properties), particle bursts, and finally the canvas on top
// (images as rounded shapes, text through SDL_ttf), all inside a 9:16 view letterboxed in the
// drawable area.
class GlRenderer {
  public:
    // Needs a current OpenGL 3.3 core context; throws std::runtime_error when the shaders or
    // the font cannot be made.
    GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    // The letterboxed 9:16 view inside a drawable area of this size (y down, as SDL counts).
    static SDL_Rect ViewIn(int drawableWidth, int drawableHeight);

    void Draw(Runtime& runtime, const GameObject* camera, const GameObject* canvas,
              int drawableWidth, int drawableHeight);

    // Where the centre of every window drawn last frame fell in the drawable area (pixels
    // from the top-left corner) and the name of its look, for tests that sample the picture.
    struct WindowProbe {
        glm::vec2 pixel;
        std::string look;
    };
    std::vector<WindowProbe> ProbeWindows(int drawableWidth, int drawableHeight) const;

  private:
    struct TextTexture {
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        int lastUse = 0;
    };
    using TextKey = std::tuple<std::string, int, std::uint32_t>;

    void DrawMeshes(Runtime& runtime, const glm::mat4& viewProjection);
    void DrawBox(const glm::mat4& model, const glm::vec4& color, int look = 0, float shine = -1.0f,
                 float shineWidth = 0.0f);
    void DrawCleaner(const GameObject& object, const glm::mat4& model, double time);
    void DrawParticles(Runtime& runtime);
    void DrawCanvas(const GameObject& canvas, double time);
    // A burst on the canvas: confetti thrown up from its place, falling over the dialog.
    void DrawConfetti(const ParticleSystem& system, glm::vec2 origin, double time);
    void DrawImage(const GameObject& object, glm::vec2 centre, glm::vec2 half, float scale);
    void DrawText(const GameObject& object, glm::vec2 centre, float scale);
    void Rect(glm::vec2 centre, glm::vec2 half, glm::vec4 color, float radius, float fill = 1.0f,
              int shape = 0, GLuint texture = 0);
    const TextTexture* TextFor(const std::string& text, int pixelSize, std::uint32_t rgba);

    GLuint meshProgram_ = 0;
    GLuint uiProgram_ = 0;
    GLuint boxVao_ = 0;
    GLuint boxVbo_ = 0;
    GLuint quadVao_ = 0;
    GLuint quadVbo_ = 0;
    // The shaders' uniform locations, looked up once.
    struct MeshUniforms {
        GLint model, viewProjection, normal, color, look, shine, shineWidth;
    };
    struct UiUniforms {
        GLint centre, half, color, radius, fill, pixel, shape, texture;
    };
    MeshUniforms meshUniforms_{};
    UiUniforms uiUniforms_{};
    std::map<int, TTF_Font*> fonts_;
    std::map<TextKey, TextTexture> texts_;
    int frame_ = 0;
    SDL_Rect view_{};
    glm::mat4 viewProjection_{1.0f};
    glm::vec3 cameraPosition_{0.0f};
    std::vector<GameObject*> drawn_;
};

}  // namespace telvanor
