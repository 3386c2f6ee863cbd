#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gl/gl_api.h"
#include "gl/text_raster.h"
#include "render/frame.h"

namespace telvanor {

// How GlRenderer smooths edges: multisampled with `samples` above 1, each frame drawn into the
// renderer's own framebuffer and resolved into the current one at the end of Draw (the
// driver may give fewer samples, at most its most, or none where it refuses: then frames
// are drawn straight). Without samples, while the drawable area has at most
// `softEdgesUpToPixels` pixels, the boxes' edges are drawn once more, fading out over
// what lies beside them (edge_shaders.h): for a software rasteriser, which cannot afford
// multisampling.
struct Smoothing {
    int samples = 0;
    long softEdgesUpToPixels = 0;
};

// Draws a frame of the game's looks (render/frame.h) with OpenGL 3.3 core on the desktop and
// OpenGL ES 3 (WebGL 2) in the browser: the sky, the lit boxes through the frame's camera
// with a depth buffer, then the canvas on top with blending (shapes by the UI shader, labels
// as textures of the frontend's text rasteriser): the sky and the boxes over the whole
// drawable area, the canvas inside the frame's 9:16 view of it.
class GlRenderer {
  public:
    // Needs a current OpenGL 3.3 core or OpenGL ES 3 context; throws std::runtime_error when
    // the shaders cannot be made.
    explicit GlRenderer(std::unique_ptr<TextRasteriser> text, Smoothing smoothing = {});
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    void Draw(const render::Frame& frame);
    // The samples a pixel the frames are drawn with, 0 for drawn straight (after the first
    // Draw: the driver's answer).
    int Samples() const { return samples_; }

  private:
    struct TextTexture {
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        int lastUse = 0;
    };
    // One box as the mesh shader reads it per instance.
    struct BoxInstance {
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
        glm::vec2 shine;  // where the band is and how wide
    };
    // A box's place in the frame's drawing order: its draw call, its distance along the view.
    struct Placed {
        int group;
        float distance;
        std::uint32_t index;
    };
    // The text, its pixel size and the room it fits in (whole pixels, 0 for any).
    using TextKey = std::tuple<std::string, int, int, int>;

    void Paint(const render::Frame& frame);
    bool BindSampled(int width, int height);
    bool Resolve(int width, int height);
    void ForgetSampled();
    void PointInstancesAt(std::size_t first);
    void DrawBoxes(const render::Frame& frame);
    void DrawSky(const render::Frame& frame);
    void DrawEdges(const render::Frame& frame);
    void DrawGroups(const render::Frame& frame, bool edges);
    void BakeWindows();
    void MakeEdges();
    void DrawCanvas(const render::Frame& frame);
    void DrawItem(const render::CanvasItem& item, GLuint texture = 0);
    const TextTexture* TextFor(const std::string& text, int pixelSize, glm::vec2 room);
    void ForgetUnusedTexts();

    // One program for each surface and each canvas shape (the shaders' LOOK and SHAPE), and
    // one for each surface's edges (none without soft edges).
    struct MeshProgram {
        GLuint program = 0;
        GLint viewProjection = -1;
        GLint window = -1;
        GLint clean = -1;       // the wiping window's clean look
        GLint eye = -1;         // the edges' only
        GLint halfPixels = -1;  // the edges' only
    };
    struct UiProgram {
        GLuint program = 0;
        GLint centre, half, color, radius, fill, pixel, texture, screen;
    };
    std::array<MeshProgram, render::MESH_LOOKS> meshPrograms_{};
    std::array<MeshProgram, render::MESH_LOOKS> edgePrograms_{};
    long softEdgesUpToPixels_ = 0;
    GLuint edgeVao_ = 0;
    std::array<GLuint, 2> edgeBuffers_{};  // the vertices, the indices
    GLsizei edgeIndices_ = 0;
    std::array<UiProgram, static_cast<std::size_t>(render::Shape::Star) + 1> uiPrograms_{};
    struct SkyProgram {
        GLuint program = 0;
        GLint top = -1;
        GLint horizon = -1;
    };
    SkyProgram sky_;
    // A window's face in its clean look and its seven dirt looks, drawn once
    // (WINDOW_FRAGMENT) and sampled by the windows.
    std::array<GLuint, 1 + render::DIRT_LOOKS> windowTextures_{};
    float uiPixel_ = 1.0f;                            // canvas units a pixel
    glm::vec4 uiScreen_{0.0f, 0.0f, 540.0f, 960.0f};  // the drawable area in canvas units
    GLuint uiInUse_ = 0;  // the canvas program in use in this frame, 0 before the first
    GLuint boxVao_ = 0;
    GLuint boxVbo_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint quadVao_ = 0;
    GLuint quadVbo_ = 0;
    // The multisampled framebuffer frames are drawn into (0 while none is made), its colour
    // and depth buffers, their size and the colour's format (the window's, which the resolve
    // needs on OpenGL ES); `checkResolve_` until a resolve into the window was seen to work.
    int samples_ = 0;
    GLuint sampled_ = 0;
    std::array<GLuint, 2> sampledBuffers_{};
    int sampledWidth_ = 0;
    int sampledHeight_ = 0;
    GLenum sampledFormat_ = 0;
    bool checkResolve_ = true;
    std::unique_ptr<TextRasteriser> text_;
    std::map<TextKey, TextTexture> texts_;
    int frame_ = 0;
    // This frame's boxes nearest first: their distances along the view and indices, then
    // their instances.
    std::vector<Placed> order_;
    std::vector<BoxInstance> instances_;
};

}  // namespace telvanor
