#include "gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gl/edge_shaders.h"

namespace telvanor {

namespace {

// Compiles one of the game's shaders for the current context's GLSL from its pieces (the
// variant's definitions, the source, what comes after it).
GLuint Compile(GLenum kind, const std::vector<const char*>& pieces) {
    const GLuint shader = glCreateShader(kind);
    std::vector<const char*> parts = {GlslVersion()};
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        throw std::runtime_error(std::string("shader: ") + log.data());
    }
    return shader;
}

GLuint Link(const std::vector<const char*>& vertex, const std::vector<const char*>& fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        throw std::runtime_error("shader program does not link");
    }
    return program;
}

// "#define NAME value" for a shader's variant.
std::string Variant(const char* name, int value) {
    return "#define " + std::string(name) + ' ' + std::to_string(value) + '\n';
}

// The program of one variant: its definition before the fragment shader.
GLuint Link(const char* vertex, const char* fragment, const char* name, int value) {
    const std::string variant = Variant(name, value);
    return Link({vertex}, {variant.c_str(), fragment});
}

// The edges of a unit cube centred on the origin, each twice (once for each face it borders)
// as a quad: per vertex this end, the quad's face, the other face, the other end and 0 on the
// edge or 1 on the quad's outer side (edge_shaders.h); 96 vertices, 4 a quad, and the
// quads' triangles, 144 indices.
struct EdgeMesh {
    std::vector<float> vertices;
    std::vector<std::uint8_t> indices;
};
EdgeMesh CubeEdges() {
    EdgeMesh out;
    const std::array<glm::vec3, 6> normals = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                              glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                              glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
    for (const glm::vec3& own : normals) {
        for (const glm::vec3& other : normals) {
            if (std::abs(glm::dot(own, other)) > 0.5f) {
                continue;
            }
            const glm::vec3 middle = (own + other) * 0.5f;
            const glm::vec3 along = glm::cross(own, other) * 0.5f;
            const auto first = static_cast<std::uint8_t>(out.vertices.size() / 13);
            // This end on the edge, the other end on it, the other end out, this end out.
            for (const glm::vec2& c :
                 {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
                const glm::vec3 here = middle + (c.x < 0.5f ? -along : along);
                const glm::vec3 far = middle + (c.x < 0.5f ? along : -along);
                out.vertices.insert(out.vertices.end(),
                                    {here.x, here.y, here.z, own.x, own.y, own.z, other.x, other.y,
                                     other.z, far.x, far.y, far.z, c.y});
            }
            for (const int corner : {0, 1, 2, 0, 2, 3}) {
                out.indices.push_back(static_cast<std::uint8_t>(first + corner));
            }
        }
    }
    return out;
}

// A unit cube centred on the origin: position and normal per vertex, 36 vertices.
std::vector<float> CubeVertices() {
    std::vector<float> out;
    const std::array<glm::vec3, 6> normals = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                              glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                              glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : normals) {
        // `u` must not be parallel to `n`, or the cross product would be zero; the x faces
        // therefore take the y axis. Since u × v equals n, the corners run counter-clockwise seen
        // from outside, which the culling in `DrawBoxes` depends on.
        const glm::vec3 u = std::abs(n.x) > 0.5f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 v = glm::cross(n, u);
        const std::array<glm::vec2, 6> corners = {glm::vec2(-1, -1), glm::vec2(1, -1),
                                                  glm::vec2(1, 1),   glm::vec2(-1, -1),
                                                  glm::vec2(1, 1),   glm::vec2(-1, 1)};
        for (const glm::vec2& c : corners) {
            // For the face (0, 0, 1), corner (-1, -1) becomes (-0.5, -0.5, 0.5). Each vertex adds
            // six floats, so the cube has 216.
            const glm::vec3 p = (n + u * c.x + v * c.y) * 0.5f;
            out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    return out;
}

// The colour format of the current framebuffer (the window's) as a renderbuffer's, which a
// multisampled framebuffer resolved into it must have (OpenGL ES requires it); 0 for one it
// cannot tell or has no such format for.
GLenum WindowColourFormat() {
#ifdef __EMSCRIPTEN__
    const GLenum buffer = GL_BACK;
#else
    const GLenum buffer = DesktopGl() ? GL_BACK_LEFT : GL_BACK;
#endif
    std::array<GLint, 4> bits{};
    const std::array<GLenum, 4> sizes = {
        GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
        GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, buffer, sizes[i], &bits[i]);
    }
    if (glGetError() != GL_NO_ERROR) {
        return 0;
    }
    struct Known {
        std::array<GLint, 4> bits;
        GLenum format;
    };
    for (const Known& known : {Known{{8, 8, 8, 8}, GL_RGBA8}, Known{{8, 8, 8, 0}, GL_RGB8},
                               Known{{5, 6, 5, 0}, GL_RGB565}, Known{{4, 4, 4, 4}, GL_RGBA4},
                               Known{{5, 5, 5, 1}, GL_RGB5_A1}}) {
        if (known.bits == bits) {
            return known.format;
        }
    }
    return 0;
}

}  // namespace

std::optional<FittedText> RasteriseToFit(TextRasteriser& text, const std::string& label,
                                         int pixelSize, float width, float height) {
    std::optional<RasterText> pixels = text.Rasterise(label, pixelSize);
    // Text grows almost in proportion to its size: the size that fits by proportion, then
    // smaller while rounding and hinting still leave it too wide.
    for (int tries = 0; tries < 8 && pixels && pixelSize > SMALLEST_LABEL_PIXELS; ++tries) {
        const float over = std::max(static_cast<float>(pixels->width) / std::max(width, 1.0f),
                                    static_cast<float>(pixels->height) / std::max(height, 1.0f));
        if (over <= 1.0f) {
            break;
        }
        const int smaller =
            std::min(static_cast<int>(static_cast<float>(pixelSize) / over), pixelSize - 1);
        pixelSize = std::max(smaller, SMALLEST_LABEL_PIXELS);
        pixels = text.Rasterise(label, pixelSize);
    }
    if (!pixels) {
        return std::nullopt;
    }
    return FittedText{std::move(*pixels), pixelSize};
}

GlRenderer::GlRenderer(std::unique_ptr<TextRasteriser> text, Smoothing smoothing)
    : softEdgesUpToPixels_(smoothing.softEdgesUpToPixels), text_(std::move(text)) {
    if (const int samples = smoothing.samples; samples > 1) {
        while (glGetError() != GL_NO_ERROR) {
        }
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        sampledFormat_ = WindowColourFormat();
        samples_ = sampledFormat_ != 0 && most > 1 ? std::min(samples, static_cast<int>(most)) : 0;
    }
    for (std::size_t look = 0; look < meshPrograms_.size(); ++look) {
        MeshProgram& mesh = meshPrograms_[look];
        mesh.program = Link(render::shaders::MESH_VERTEX, render::shaders::MESH_FRAGMENT, "LOOK",
                            static_cast<int>(look));
        mesh.viewProjection = glGetUniformLocation(mesh.program, "uViewProjection");
        mesh.window = glGetUniformLocation(mesh.program, "uWindow");
        mesh.clean = glGetUniformLocation(mesh.program, "uClean");
    }
    for (std::size_t shape = 0; shape < uiPrograms_.size(); ++shape) {
        UiProgram& ui = uiPrograms_[shape];
        ui.program = Link(render::shaders::UI_VERTEX, render::shaders::UI_FRAGMENT, "SHAPE",
                          static_cast<int>(shape));
        auto at = [&ui](const char* name) { return glGetUniformLocation(ui.program, name); };
        ui.centre = at("uCentre");
        ui.half = at("uHalf");
        ui.color = at("uColor");
        ui.radius = at("uRadius");
        ui.fill = at("uFill");
        ui.pixel = at("uPixel");
        ui.texture = at("uTexture");
        ui.screen = at("uScreen");
    }

    sky_.program = Link(render::shaders::SKY_VERTEX, render::shaders::SKY_FRAGMENT, "SKY", 1);
    sky_.top = glGetUniformLocation(sky_.program, "uTop");
    sky_.horizon = glGetUniformLocation(sky_.program, "uHorizon");

    const std::vector<float> cube = CubeVertices();
    glGenVertexArrays(1, &boxVao_);
    glGenBuffers(1, &boxVbo_);
    glBindVertexArray(boxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, boxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    // Each box's own values, once per instance, at the shader's locations 2 to 10.
    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint location = 2; location <= 10; ++location) {
        glVertexAttribDivisor(location, 1);
        glEnableVertexAttribArray(location);
    }
    PointInstancesAt(0);

    if (softEdgesUpToPixels_ > 0) {
        MakeEdges();
    }

    const std::array<float, 12> quad = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    BakeWindows();
    glBindVertexArray(0);
}

// The edges' programs and their mesh, whose instances are the boxes' (the same buffer).
void GlRenderer::MakeEdges() {
    for (std::size_t look = 0; look < edgePrograms_.size(); ++look) {
        MeshProgram& edge = edgePrograms_[look];
        const std::string variant = Variant("LOOK", static_cast<int>(look));
        edge.program = Link(
            {edge_shaders::VERTEX_BEFORE, render::shaders::MESH_VERTEX, edge_shaders::VERTEX_AFTER},
            {variant.c_str(), edge_shaders::FRAGMENT_BEFORE, render::shaders::MESH_FRAGMENT,
             edge_shaders::FRAGMENT_AFTER});
        edge.viewProjection = glGetUniformLocation(edge.program, "uViewProjection");
        edge.window = glGetUniformLocation(edge.program, "uWindow");
        edge.clean = glGetUniformLocation(edge.program, "uClean");
        edge.eye = glGetUniformLocation(edge.program, "uEye");
        edge.halfPixels = glGetUniformLocation(edge.program, "uHalfPixels");
    }
    const EdgeMesh edges = CubeEdges();
    edgeIndices_ = static_cast<GLsizei>(edges.indices.size());
    glGenVertexArrays(1, &edgeVao_);
    glBindVertexArray(edgeVao_);
    glGenBuffers(static_cast<GLsizei>(edgeBuffers_.size()), edgeBuffers_.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgeBuffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(edges.indices.size()),
                 edges.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, edgeBuffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(edges.vertices.size() * sizeof(float)),
                 edges.vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 13 * sizeof(float);
    // This end, the quad's face, then past the boxes' instances: the other face, the far end,
    // across.
    const std::array<std::pair<GLuint, GLint>, 5> attributes = {
        std::pair{0u, 3}, std::pair{1u, 3}, std::pair{11u, 3}, std::pair{12u, 3},
        std::pair{13u, 1}};
    std::size_t offset = 0;
    for (const auto& [location, size] : attributes) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        glEnableVertexAttribArray(location);
        offset += static_cast<std::size_t>(size);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint location = 2; location <= 10; ++location) {
        glVertexAttribDivisor(location, 1);
        glEnableVertexAttribArray(location);
    }
    PointInstancesAt(0);
}

// Each window look into a texture of its own, once: the windows then sample it instead of
// working out the frame, the glass and the dirt's noise for every pixel of every frame.
void GlRenderer::BakeWindows() {
    constexpr GLsizei SIZE = 256;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, SIZE, SIZE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(quadVao_);
    glGenTextures(static_cast<GLsizei>(windowTextures_.size()), windowTextures_.data());
    for (std::size_t k = 0; k < windowTextures_.size(); ++k) {
        glBindTexture(GL_TEXTURE_2D, windowTextures_[k]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Nearest texels of the nearest smaller level: a window is never drawn larger than
        // its texture, and a software rasteriser filters slowly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               windowTextures_[k], 0);
        const int look = static_cast<int>(render::Surface::Clean) + static_cast<int>(k);
        const GLuint bake =
            Link(render::shaders::WINDOW_VERTEX, render::shaders::WINDOW_FRAGMENT, "LOOK", look);
        glUseProgram(bake);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDeleteProgram(bake);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

GlRenderer::~GlRenderer() {
    ForgetSampled();
    for (auto& [key, text] : texts_) {
        glDeleteTextures(1, &text.texture);
    }
    glDeleteBuffers(1, &boxVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &boxVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(static_cast<GLsizei>(edgeBuffers_.size()), edgeBuffers_.data());
    glDeleteVertexArrays(1, &edgeVao_);
    for (const MeshProgram& mesh : meshPrograms_) {
        glDeleteProgram(mesh.program);
    }
    for (const MeshProgram& edge : edgePrograms_) {
        glDeleteProgram(edge.program);
    }
    for (const UiProgram& ui : uiPrograms_) {
        glDeleteProgram(ui.program);
    }
    glDeleteTextures(static_cast<GLsizei>(windowTextures_.size()), windowTextures_.data());
    glDeleteProgram(sky_.program);
}

void GlRenderer::Draw(const render::Frame& frame) {
    ++frame_;
    const bool sampled = samples_ > 0 && BindSampled(frame.drawableWidth, frame.drawableHeight);
    Paint(frame);
    if (sampled && !Resolve(frame.drawableWidth, frame.drawableHeight)) {
        // The driver refuses to resolve into the window: drawn straight from now on.
        Paint(frame);
    }
    glBindVertexArray(0);
    ForgetUnusedTexts();
}

// The multisampled framebuffer of this size bound to draw into, made when there is none of
// it; false (and no more multisampling) when the driver cannot make it.
bool GlRenderer::BindSampled(int width, int height) {
    if (sampled_ != 0 && width == sampledWidth_ && height == sampledHeight_) {
        glBindFramebuffer(GL_FRAMEBUFFER, sampled_);
        return true;
    }
    ForgetSampled();
    glGenFramebuffers(1, &sampled_);
    glBindFramebuffer(GL_FRAMEBUFFER, sampled_);
    glGenRenderbuffers(static_cast<GLsizei>(sampledBuffers_.size()), sampledBuffers_.data());
    const std::array<std::pair<GLenum, GLenum>, 2> buffers = {
        std::pair{sampledFormat_, GL_COLOR_ATTACHMENT0},
        std::pair{GLenum{GL_DEPTH_COMPONENT24}, GLenum{GL_DEPTH_ATTACHMENT}}};
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, sampledBuffers_[i]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, buffers[i].first, width,
                                         height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, buffers[i].second, GL_RENDERBUFFER,
                                  sampledBuffers_[i]);
    }
    GLint got = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, sampledBuffers_[0]);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || got < 2) {
        ForgetSampled();
        samples_ = 0;
        return false;
    }
    samples_ = got;
    sampledWidth_ = width;
    sampledHeight_ = height;
    return true;
}

// The multisampled frame resolved into the window's framebuffer, which is bound afterwards;
// false (and no more multisampling) when the driver refuses.
bool GlRenderer::Resolve(int width, int height) {
    if (checkResolve_) {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sampled_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (checkResolve_) {
        checkResolve_ = false;
        if (glGetError() != GL_NO_ERROR) {
            ForgetSampled();
            samples_ = 0;
            return false;
        }
    }
    return true;
}

void GlRenderer::ForgetSampled() {
    if (sampled_ != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &sampled_);
        glDeleteRenderbuffers(static_cast<GLsizei>(sampledBuffers_.size()), sampledBuffers_.data());
    }
    sampled_ = 0;
    sampledBuffers_ = {};
    sampledWidth_ = 0;
    sampledHeight_ = 0;
}

void GlRenderer::Paint(const render::Frame& frame) {
    // The sky and the scene fill the whole drawable area, the scene seen wider (or taller)
    // than the 9:16 view with the same vertical field of view.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.drawableWidth, frame.drawableHeight);
    glClearColor(frame.sky.r, frame.sky.g, frame.sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasScene) {
        DrawBoxes(frame);
        DrawSky(frame);
        if (samples_ == 0 &&
            static_cast<long>(frame.drawableWidth) * frame.drawableHeight <= softEdgesUpToPixels_) {
            DrawEdges(frame);
        }
    }
    if (frame.dim > 0.0f) {
        // The whole drawable area darkened behind a dialog.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(quadVao_);
        // A rectangle of the UI shader in the area's own units, -1 to 1 each way.
        uiPixel_ = 2.0f / static_cast<float>(frame.drawableWidth);
        uiScreen_ = {0.0f, 0.0f, 1.0f, 1.0f};
        uiInUse_ = 0;
        render::CanvasItem veil;
        veil.centre = glm::vec2(0.0f);
        veil.half = glm::vec2(1.0f);
        veil.color = {0.10f, 0.06f, 0.16f, frame.dim};
        DrawItem(veil);
    }
    // The canvas is laid out on the 9:16 view and reaches the whole drawable area, so that the
    // elements that keep to the screen's edges are drawn where they stand.
    if (frame.hasCanvas) {
        DrawCanvas(frame);
    }
}

// The instance attributes read the buffer's boxes from the `first`.
void GlRenderer::PointInstancesAt(std::size_t first) {
    constexpr GLsizei stride = sizeof(BoxInstance);
    // Shifting the pointers stands in for a base-instance draw, which neither OpenGL 3.3 core nor
    // ES 3 offers. `boxVao_` and `instanceVbo_` must be bound, since the pointers go into that
    // state.
    const std::size_t base = first * sizeof(BoxInstance);
    auto perBox = [base](GLuint location, GLint size, std::size_t offset) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offset));
    };
    for (GLuint column = 0; column < 4; ++column) {
        // A matrix attribute takes one location per column: 2 to 5 hold the model matrix and 6 to
        // 8 the normal matrix. These numbers must match the vertex shader and the constructor's
        // loop.
        perBox(2 + column, 4, offsetof(BoxInstance, model) + column * sizeof(glm::vec4));
    }
    for (GLuint column = 0; column < 3; ++column) {
        perBox(6 + column, 3, offsetof(BoxInstance, normal) + column * sizeof(glm::vec3));
    }
    perBox(9, 4, offsetof(BoxInstance, color));
    perBox(10, 2, offsetof(BoxInstance, shine));
}

namespace {

// The draw call a box belongs to: the windows' looks first (a wiping window's by the dirt it
// loses), then the plain surfaces, then the shadows, blended over all of them.
constexpr int PLAIN_GROUP = static_cast<int>(render::Surface::Wiping) + render::DIRT_LOOKS;
constexpr int SHADOW_GROUP = PLAIN_GROUP + 1;

int GroupOf(const render::Box& box) {
    switch (box.surface) {
        case render::Surface::Plain:
            return PLAIN_GROUP;
        case render::Surface::Shadow:
            return SHADOW_GROUP;
        case render::Surface::Wiping:
            return static_cast<int>(render::Surface::Wiping) +
                   std::clamp(
                       static_cast<int>(box.wipedOf) - static_cast<int>(render::Surface::Dirt1), 0,
                       render::DIRT_LOOKS - 1);
        default:
            return static_cast<int>(box.surface);
    }
}

}  // namespace

void GlRenderer::DrawBoxes(const render::Frame& frame) {
    // One draw call for each surface, the windows' first; each nearest first, so that what is
    // hidden behind is rejected by the depth test before it is shaded.
    order_.clear();
    for (std::size_t i = 0; i < frame.boxes.size(); ++i) {
        const render::Box& box = frame.boxes[i];
        const int group = GroupOf(box);
        const glm::vec4 centre = frame.viewProjection * box.model[3];
        order_.push_back({group, centre.w, static_cast<std::uint32_t>(i)});
    }
    // Ties keep the looks' order, so that faces at the same depth always show the same one.
    std::sort(order_.begin(), order_.end(), [](const Placed& a, const Placed& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
    });
    instances_.resize(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const render::Box& box = frame.boxes[order_[i].index];
        BoxInstance& out = instances_[i];
        out.model = box.model;
        out.normal = glm::transpose(glm::inverse(glm::mat3(box.model)));
        out.color = box.color;
        out.shine = box.surface == render::Surface::Wiping ? glm::vec2(box.wiped, box.wipeAngle)
                                                           : glm::vec2(box.shine, box.shineWidth);
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The view flips z, which turns the cube's outward faces clockwise: the faces turned away
    // are the front ones to GL.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glBindVertexArray(boxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(BoxInstance)),
                 instances_.data(), GL_STREAM_DRAW);
    DrawGroups(frame, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

// The edges over the boxes and the sky, blended, with the depth test but no depth writes,
// a little in front of their own faces: the boxes' instances as DrawBoxes left them in the
// buffer, one draw call for each surface.
void GlRenderer::DrawEdges(const render::Frame& frame) {
    glm::vec4 eye = glm::inverse(frame.wideViewProjection) * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    if (eye.w < 0.0f) {
        eye = -eye;
    }
    if (eye.w > 0.0f) {
        eye /= eye.w;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    for (const MeshProgram& edge : edgePrograms_) {
        glUseProgram(edge.program);
        glUniform4fv(edge.eye, 1, glm::value_ptr(eye));
        glUniform2f(edge.halfPixels, static_cast<float>(frame.drawableWidth) * 0.5f,
                    static_cast<float>(frame.drawableHeight) * 0.5f);
    }
    DrawGroups(frame, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

// The boxes' instances (as DrawBoxes ordered them in the buffer) in one draw call for each
// group: their faces, or their edges (none for the shadows, which have no edges to soften).
void GlRenderer::DrawGroups(const render::Frame& frame, bool edges) {
    glBindVertexArray(edges ? edgeVao_ : boxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (std::size_t first = 0; first < order_.size();) {
        std::size_t end = first;
        while (end < order_.size() && order_[end].group == order_[first].group) {
            ++end;
        }
        const render::Box& leader = frame.boxes[order_[first].index];
        const render::Surface surface = leader.surface;
        if (edges && order_[first].group == SHADOW_GROUP) {
            first = end;
            continue;
        }
        const MeshProgram& mesh =
            (edges ? edgePrograms_ : meshPrograms_)[static_cast<std::size_t>(surface)];
        glUseProgram(mesh.program);
        glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE,
                           glm::value_ptr(frame.wideViewProjection));
        if (mesh.window >= 0) {
            // A wiping window shows the dirt it loses over its clean look.
            const int look =
                static_cast<int>(surface == render::Surface::Wiping ? leader.wipedOf : surface) -
                static_cast<int>(render::Surface::Clean);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(
                GL_TEXTURE_2D,
                windowTextures_[static_cast<std::size_t>(std::clamp(look, 0, render::DIRT_LOOKS))]);
            glUniform1i(mesh.window, 1);
            if (mesh.clean >= 0) {
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, windowTextures_[0]);
                glUniform1i(mesh.clean, 2);
            }
            glActiveTexture(GL_TEXTURE0);
        }
        if (order_[first].group == SHADOW_GROUP) {
            // Shadows darken what is drawn and hide behind what stands in front of them.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        PointInstancesAt(first);
        const auto count = static_cast<GLsizei>(end - first);
        if (edges) {
            glDrawElementsInstanced(GL_TRIANGLES, edgeIndices_, GL_UNSIGNED_BYTE, nullptr, count);
        } else {
            glDrawArraysInstanced(GL_TRIANGLES, 0, 36, count);
        }
        first = end;
    }
}

// The sky where no box was drawn: a quad at the far plane, after the boxes, so that the
// depth test leaves only the uncovered pixels to shade, its colour running from the
// horizon's at the bottom of the picture to the sky's above.
void GlRenderer::DrawSky(const render::Frame& frame) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.program);
    glUniform3f(sky_.top, frame.sky.r, frame.sky.g, frame.sky.b);
    glUniform3f(sky_.horizon, frame.horizon.r, frame.horizon.g, frame.horizon.b);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void GlRenderer::DrawCanvas(const render::Frame& frame) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(quadVao_);
    const float pixelsPerUnit = static_cast<float>(frame.view.width) / render::CANVAS_UNITS_WIDE;
    uiPixel_ = render::CANVAS_UNITS_WIDE / static_cast<float>(frame.view.width);
    const glm::vec2 drawable(static_cast<float>(frame.drawableWidth),
                             static_cast<float>(frame.drawableHeight));
    const glm::vec2 viewCentre(
        static_cast<float>(frame.view.x) + static_cast<float>(frame.view.width) * 0.5f,
        static_cast<float>(frame.view.y) + static_cast<float>(frame.view.height) * 0.5f);
    const glm::vec2 shift = (drawable * 0.5f - viewCentre) * uiPixel_;
    uiScreen_ = {shift.x, -shift.y, drawable * 0.5f * uiPixel_};
    uiInUse_ = 0;
    for (const render::CanvasItem& item : frame.canvas) {
        if (item.shape != render::Shape::Label) {
            DrawItem(item);
            continue;
        }
        const TextTexture* texture = TextFor(frame.labels[static_cast<std::size_t>(item.label)],
                                             item.pixelSize, item.fit * 2.0f * pixelsPerUnit);
        if (texture != nullptr) {
            render::CanvasItem sized = item;
            sized.half = glm::vec2(texture->width, texture->height) * 0.5f / pixelsPerUnit;
            DrawItem(sized, texture->texture);
        }
    }
}

void GlRenderer::DrawItem(const render::CanvasItem& item, GLuint texture) {
    const UiProgram& ui = uiPrograms_[static_cast<std::size_t>(item.shape)];
    if (ui.program != uiInUse_) {
        uiInUse_ = ui.program;
        glUseProgram(ui.program);
        glUniform1f(ui.pixel, uiPixel_);
        glUniform1i(ui.texture, 0);
        glUniform4fv(ui.screen, 1, glm::value_ptr(uiScreen_));
    }
    glUniform2fv(ui.centre, 1, glm::value_ptr(item.centre));
    glUniform2fv(ui.half, 1, glm::value_ptr(item.half));
    glUniform4fv(ui.color, 1, glm::value_ptr(item.color));
    glUniform1f(ui.radius, item.radius);
    glUniform1f(ui.fill, item.fill);
    if (texture != 0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Text textures unused for a while go, so that changing labels do not pile up.
void GlRenderer::ForgetUnusedTexts() {
    // The limit is soft: above 200 entries, only those unused for more than 120 frames go. At
    // frame 500, one last used at 379 is deleted and one from 380 stays.
    if (texts_.size() <= 200) {
        return;
    }
    std::erase_if(texts_, [this](auto& entry) {
        if (frame_ - entry.second.lastUse > 120) {
            // The map holds only the texture's number, so the GL object must be deleted before the
            // entry is erased.
            glDeleteTextures(1, &entry.second.texture);
            return true;
        }
        return false;
    });
}

const GlRenderer::TextTexture* GlRenderer::TextFor(const std::string& text, int pixelSize,
                                                   glm::vec2 room) {
    // The room in whole pixels is part of the key: a label fitted once is not fitted again.
    const TextKey key{text, pixelSize, static_cast<int>(room.x), static_cast<int>(room.y)};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUse = frame_;
        return &it->second;
    }
    std::optional<RasterText> pixels;
    if (room.x > 0.0f && room.y > 0.0f) {
        if (std::optional<FittedText> fitted =
                RasteriseToFit(*text_, text, pixelSize, room.x, room.y)) {
            pixels = std::move(fitted->pixels);
        }
    } else {
        pixels = text_->Rasterise(text, pixelSize);
    }
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) {
        return nullptr;
    }
    TextTexture made;
    made.width = pixels->width;
    made.height = pixels->height;
    made.lastUse = frame_;
    glGenTextures(1, &made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width, pixels->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &texts_.emplace(key, made).first->second;
}

}  // namespace telvanor
