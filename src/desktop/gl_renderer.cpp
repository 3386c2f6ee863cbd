/*
 * Draws one frame of the game with OpenGL: boxes stand in for the scene's meshes, and shader-drawn
 * rectangles, symbols and text make up the canvas. Draw picks a centred 9:16 view, then runs the
 * 3D pass (DrawMeshes, then DrawParticles) and the canvas pass on top. DrawMeshes gathers the
 * objects in view into a list that DrawParticles and ProbeWindows read afterwards, so it has to
 * run first. DrawBox and Rect do the actual drawing and rely on Draw having bound the matching
 * program and vertex array. Fonts and text textures are cached between frames.
 */
#include "desktop/gl_renderer.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <vector>

#include "desktop/gl_shaders.h"
#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/scene_names.h"

namespace telvanor {

namespace {

// The same file serves every text size; the constructor throws when it cannot be opened.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Farther than this to the side of the camera, nothing shows in the view.
constexpr float CULL_DISTANCE = 70.0f;
const glm::vec4 SKY{0.56f, 0.78f, 0.96f, 1.0f};

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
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

GLuint Link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting only marks the shaders here: GL keeps them while they are attached, so they go when
    // the program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        throw std::runtime_error("shader program does not link");
    }
    return program;
}

// A unit cube centred on the origin: position and normal per vertex, 36 vertices.
std::vector<float> CubeVertices() {
    std::vector<float> out;
    const std::array<glm::vec3, 6> normals = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                              glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                              glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : normals) {
        // u is an axis lying in the face and v = n x u completes it. For n = (0, 0, 1), u is x and
        // v is y, so the corner (-1, -1) becomes (-0.5, -0.5, 0.5). Six faces of two triangles
        // give the 36 vertices DrawBox draws.
        const glm::vec3 u = std::abs(n.x) > 0.5f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 v = glm::cross(n, u);
        const std::array<glm::vec2, 6> corners = {glm::vec2(-1, -1), glm::vec2(1, -1),
                                                  glm::vec2(1, 1),   glm::vec2(-1, -1),
                                                  glm::vec2(1, 1),   glm::vec2(-1, 1)};
        for (const glm::vec2& c : corners) {
            const glm::vec3 p = (n + u * c.x + v * c.y) * 0.5f;
            out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    return out;
}

// Which look a material's name asks for: 1 clean, 2..8 the seven dirt looks, 0 none.
int LookOf(const Material* material) {
    if (material == nullptr) {
        return 0;
    }
    const std::string& name = material->Name();
    if (name == materials::WINDOW_CLEAN) {
        return 1;
    }
    // "windowDirt1" to "windowDirt7".
    const std::size_t digit = materials::WINDOW_DIRT.size();
    if (name.size() == digit + 1 && name.starts_with(materials::WINDOW_DIRT) &&
        name[digit] >= '1' && name[digit] <= '7') {
        // The length test in the condition comes first, so name[digit] is known to exist. A name
        // ending in '3' gives 2 + 2 = look 4.
        return 2 + (name[digit] - '1');
    }
    return 0;
}

// The colour a mesh is drawn in when it has no material of its own.
glm::vec4 DefaultColor(const std::string& mesh) {
    if (mesh == meshes::FAN) {
        return {0.55f, 0.58f, 0.62f, 1.0f};
    }
    if (mesh == meshes::CRANE_ARM || mesh == meshes::CRANE_MAST) {
        return {0.95f, 0.72f, 0.15f, 1.0f};
    }
    if (mesh == meshes::ROPE) {
        return {0.25f, 0.2f, 0.15f, 1.0f};
    }
    return {0.8f, 0.8f, 0.8f, 1.0f};
}

// How many times the rope's thickness it is drawn.
constexpr float ROPE_WIDENING = 5.0f;

// How a sprite is drawn: its colour, corner radius as a share of the shorter half side, shape
// (0 rounded rectangle, 2 circle, 9 three stars, 10 a hand; the UI shader's shape numbers), and a
// white symbol drawn on it (0 none, else its shape number: 3 play, 4 and 5 sound on and off, 6 and
// 7 vibration on and off, 8 back).
struct SpriteLook {
    glm::vec4 color;
    float radius;
    int shape;
    int symbol;
};

// Maps a sprite's name to its look. A radius of 1 on shape 0 rounds the ends fully, as on the
// progress bar, because DrawImage multiplies it by the shorter half side.
SpriteLook LookOfSprite(const std::string& sprite) {
    if (sprite == sprites::BUTTON_PLAY || sprite == sprites::BUTTON_NEXT ||
        sprite == sprites::BUTTON_GO) {
        // The three buttons share one green body, but only Play carries a symbol.
        return {{0.30f, 0.74f, 0.36f, 1.0f}, 0.45f, 0, sprite == sprites::BUTTON_PLAY ? 3 : 0};
    }
    const glm::vec4 switchOn{0.20f, 0.60f, 0.85f, 1.0f};
    const glm::vec4 switchOff{0.55f, 0.58f, 0.62f, 1.0f};
    if (sprite == sprites::SOUND_ON) {
        return {switchOn, 1.0f, 2, 4};
    }
    if (sprite == sprites::SOUND_OFF) {
        return {switchOff, 1.0f, 2, 5};
    }
    if (sprite == sprites::VIBRATION_ON) {
        return {switchOn, 1.0f, 2, 6};
    }
    if (sprite == sprites::VIBRATION_OFF) {
        return {switchOff, 1.0f, 2, 7};
    }
    if (sprite == sprites::BUTTON_LINK) {
        return {{0.97f, 0.97f, 0.95f, 0.78f}, 0.5f, 0, 0};
    }
    if (sprite == sprites::BUTTON_BACK) {
        return {{0.95f, 0.55f, 0.20f, 1.0f}, 0.35f, 0, 8};
    }
    if (sprite == sprites::BAR_BACK) {
        return {{0.18f, 0.22f, 0.30f, 0.85f}, 1.0f, 0, 0};
    }
    if (sprite == sprites::BAR_FILL) {
        return {{0.98f, 0.80f, 0.20f, 1.0f}, 1.0f, 0, 0};
    }
    if (sprite == sprites::BAR_HEAD || sprite == sprites::BADGE) {
        return {{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 2, 0};
    }
    if (sprite == sprites::DIALOG_NORMAL) {
        return {{0.97f, 0.96f, 0.92f, 1.0f}, 0.12f, 0, 0};
    }
    if (sprite == sprites::DIALOG_EPIC) {
        return {{0.84f, 0.76f, 0.98f, 1.0f}, 0.12f, 0, 0};  // light violet: the dark text reads
    }
    if (sprite == sprites::STARS) {
        return {{1.0f, 0.84f, 0.25f, 1.0f}, 0.0f, 9, 0};
    }
    if (sprite == sprites::HAND) {
        return {{1.0f, 0.85f, 0.72f, 1.0f}, 1.0f, 10, 0};
    }
    // A sprite name not handled above still shows, as a plain grey rounded rectangle.
    return {{0.8f, 0.8f, 0.8f, 1.0f}, 0.2f, 0, 0};
}

// A fixed number from 0 to 1 for particle `i` and a salt, so every burst looks the same.
float Spread(int i, int salt) {
    const float x = std::sin(static_cast<float>(i) * 12.9898f + static_cast<float>(salt) * 78.233f);
    const float scaled = x * 43758.547f;
    // Keeps the fractional part. Using floor rather than truncation makes negative values come out
    // positive too: -2.25 gives 0.75. The sparkles use salts 1 to 3 and the confetti 4 to 9, so
    // their properties vary independently.
    return scaled - std::floor(scaled);
}

// The colours of the confetti over a win dialog.
constexpr std::array<glm::vec4, 6> CONFETTI = {
    glm::vec4(1.0f, 0.36f, 0.36f, 1.0f),  glm::vec4(1.0f, 0.84f, 0.22f, 1.0f),
    glm::vec4(0.32f, 0.82f, 0.44f, 1.0f), glm::vec4(0.30f, 0.62f, 1.0f, 1.0f),
    glm::vec4(0.86f, 0.42f, 0.95f, 1.0f), glm::vec4(1.0f, 0.58f, 0.20f, 1.0f)};
// The sparkle of a window wiped clean: white, gold and bright blue, to stand out on the glass.
constexpr std::array<glm::vec4, 3> SPARKLE = {glm::vec4(1.0f, 1.0f, 1.0f, 1.0f),
                                              glm::vec4(1.0f, 0.80f, 0.20f, 1.0f),
                                              glm::vec4(0.25f, 0.70f, 1.0f, 1.0f)};
// A burst on the canvas is confetti: it needs longer than a window's sparkle to fall.
constexpr float CONFETTI_SECONDS = 3.0f;
constexpr float CONFETTI_SPEED = 1500.0f;  // canvas units a second at the start, at most
constexpr float CONFETTI_DRAG = 1.8f;      // per second
constexpr float CONFETTI_FALL = 950.0f;    // canvas units a second squared

}  // namespace

// Needs a current GL context, since it compiles shaders and fills buffers at once. Any shader or
// font failure is thrown from here instead of showing up as a broken frame.
GlRenderer::GlRenderer() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
    }
    meshProgram_ = Link(shaders::MESH_VERTEX, shaders::MESH_FRAGMENT);
    uiProgram_ = Link(shaders::UI_VERTEX, shaders::UI_FRAGMENT);
    auto mesh = [this](const char* name) { return glGetUniformLocation(meshProgram_, name); };
    // The values are matched to the struct's fields by position, so both orders must change
    // together. A name the linked program does not use gives -1, which the glUniform calls ignore.
    meshUniforms_ = {mesh("uModel"), mesh("uViewProjection"), mesh("uNormal"),    mesh("uColor"),
                     mesh("uLook"),  mesh("uShine"),          mesh("uShineWidth")};
    auto ui = [this](const char* name) { return glGetUniformLocation(uiProgram_, name); };
    uiUniforms_ = {ui("uCentre"), ui("uHalf"),  ui("uColor"), ui("uRadius"),
                   ui("uFill"),   ui("uPixel"), ui("uShape"), ui("uTexture")};

    const std::vector<float> cube = CubeVertices();
    glGenVertexArrays(1, &boxVao_);
    glGenBuffers(1, &boxVbo_);
    glBindVertexArray(boxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, boxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(),
                 GL_STATIC_DRAW);
    // Each vertex is six floats, as CubeVertices writes them: the position at offset 0 and the
    // normal after three floats. Attributes 0 and 1 must agree with the mesh shader's inputs.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);

    // Two triangles over the square from -1 to 1; Rect places and sizes it through uniforms, so
    // this one buffer serves the whole canvas.
    const std::array<float, 12> quad = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glBindVertexArray(0);

    // Opening one size now makes a missing font fail at the start. Later, TextFor only returns
    // null and the label is left out.
    if (TTF_Font* font = TTF_OpenFont(FONT_FILE, 32); font != nullptr) {
        fonts_[32] = font;
    } else {
        throw std::runtime_error(std::string("font ") + FONT_FILE + ": " + TTF_GetError());
    }
}

// The GL context must still be current here, and the fonts have to be closed before TTF_Quit shuts
// the library down.
GlRenderer::~GlRenderer() {
    for (auto& [key, text] : texts_) {
        glDeleteTextures(1, &text.texture);
    }
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
    glDeleteBuffers(1, &boxVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &boxVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(uiProgram_);
    TTF_Quit();
}

// Fits the largest 9:16 rectangle into the drawable area and centres it, with y counted from the
// top. For 1920x1080 the full width would need a height of 3413, so the height limits it: 1080
// high, 607 wide, starting at x = 656. The minimum of 1 keeps later divisions by the view's width
// valid when the area is empty.
SDL_Rect GlRenderer::ViewIn(int drawableWidth, int drawableHeight) {
    int w = drawableWidth;
    int h = w * 16 / 9;
    if (h > drawableHeight) {
        h = drawableHeight;
        w = h * 9 / 16;
    }
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
}

void GlRenderer::Draw(Runtime& runtime, const GameObject* camera, const GameObject* canvas,
                      int drawableWidth, int drawableHeight) {
    ++frame_;
    view_ = ViewIn(drawableWidth, drawableHeight);
    // The previous frame left the scissor on, and glClear obeys it; without this the black bars
    // beside the view would not be cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL counts the view from the bottom of the drawable area.
    const int bottom = drawableHeight - view_.y - view_.h;
    glViewport(view_.x, bottom, view_.w, view_.h);
    // glClear ignores the viewport, so the scissor is what keeps the sky colour inside the view.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view_.x, bottom, view_.w, view_.h);
    glClearColor(SKY.r, SKY.g, SKY.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera != nullptr) {
        // A camera object without a Camera component still draws, with a 60 degree field of view
        // and planes at 0.3 and 1000.
        const Camera* lens = camera->GetComponent<Camera>();
        const float fov = lens != nullptr ? lens->verticalFieldOfView : 60.0f;
        const float nearPlane = lens != nullptr ? lens->nearPlane : 0.3f;
        const float farPlane = lens != nullptr ? lens->farPlane : 1000.0f;
        // The game's z points into the facade, GL's out of the screen: flip it.
        const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                               glm::inverse(camera->GetTransform().LocalToWorld());
        const glm::mat4 projection =
            glm::perspective(glm::radians(fov), 9.0f / 16.0f, nearPlane, farPlane);
        // Kept after the frame so that ProbeWindows can project with the matrix that was really
        // drawn.
        viewProjection_ = projection * view;
        // DrawMeshes measures its sideways culling from this position, so it must be set before
        // that call.
        cameraPosition_ = camera->GetTransform().Position();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The z flip in the view mirrors the scene and reverses the triangles' winding; with GL's
        // default culling the outer faces would be the ones dropped.
        glDisable(GL_CULL_FACE);
        glUseProgram(meshProgram_);
        glUniformMatrix4fv(meshUniforms_.viewProjection, 1, GL_FALSE,
                           glm::value_ptr(viewProjection_));
        glBindVertexArray(boxVao_);
        DrawMeshes(runtime, viewProjection_);
        DrawParticles(runtime);
    }
    if (canvas != nullptr && canvas->ActiveInHierarchy()) {
        // The canvas is painted in order over the 3D picture, so depth must not hide it, and
        // blending is needed for its translucent colours.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram_);
        glBindVertexArray(quadVao_);
        // The size of one view pixel in canvas units, which changes with the window.
        glUniform1f(uiUniforms_.pixel, CANVAS_WIDTH / static_cast<float>(view_.w));
        glUniform1i(uiUniforms_.texture, 0);
        DrawCanvas(*canvas, runtime.Clock().Time());
    }
    glBindVertexArray(0);
    // Text textures unused for a while go, so that changing labels do not pile up.
    if (texts_.size() > 200) {
        // Nothing is trimmed at 200 entries or fewer. Beyond that, a texture last used in frame
        // 1000 goes at frame 1121 at the earliest, while labels still in use stay however many
        // there are. The GL texture is deleted first, as erasing the entry would lose its name.
        std::erase_if(texts_, [this](auto& entry) {
            if (frame_ - entry.second.lastUse > 120) {
                glDeleteTextures(1, &entry.second.texture);
                return true;
            }
            return false;
        });
    }
}

// Reports where the centres of the windows landed in the last picture, and their material names.
// It reuses the object list, matrix and view left by Draw, so call it after Draw, with the same
// drawable size and while those objects still exist. It does not check whether something else
// covers a window.
std::vector<GlRenderer::WindowProbe> GlRenderer::ProbeWindows(int drawableWidth,
                                                              int drawableHeight) const {
    std::vector<WindowProbe> probes;
    for (const GameObject* object : drawn_) {
        const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (renderer == nullptr || renderer->mesh != meshes::WINDOW ||
            renderer->CurrentMaterial() == nullptr) {
            continue;
        }
        const glm::vec4 clip = viewProjection_ * glm::vec4(object->GetTransform().Position(), 1.0f);
        // A point at or behind the camera has no valid projection; dividing by a negative w would
        // mirror it into the view.
        if (clip.w <= 0.0f) {
            continue;
        }
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Maps -1..1 to the view's pixels and turns y round, since pixels count from the top. In a
        // 540x960 view at the origin, (0, 0.5) lands at (270, 240).
        const glm::vec2 pixel(
            static_cast<float>(view_.x) + (ndc.x + 1.0f) * 0.5f * static_cast<float>(view_.w),
            static_cast<float>(view_.y) + (1.0f - ndc.y) * 0.5f * static_cast<float>(view_.h));
        if (pixel.x >= 0 && pixel.y >= 0 && pixel.x < static_cast<float>(drawableWidth) &&
            pixel.y < static_cast<float>(drawableHeight)) {
            probes.push_back({pixel, renderer->CurrentMaterial()->Name()});
        }
    }
    return probes;
}

// Draws the unit cube through the model matrix. The inverse transpose keeps normals perpendicular
// to their faces under uneven scaling, which nearly all boxes here have; it needs a matrix that
// can be inverted, so no side may be scaled to zero.
void GlRenderer::DrawBox(const glm::mat4& model, const glm::vec4& color, int look, float shine,
                         float shineWidth) {
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(meshUniforms_.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(meshUniforms_.normal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4fv(meshUniforms_.color, 1, glm::value_ptr(color));
    glUniform1i(meshUniforms_.look, look);
    glUniform1f(meshUniforms_.shine, shine);
    glUniform1f(meshUniforms_.shineWidth, shineWidth);
    glDrawArrays(GL_TRIANGLES, 0, 36);
}

void GlRenderer::DrawMeshes(Runtime& runtime, const glm::mat4& /*viewProjection*/) {
    std::vector<GameObject*>& objects = drawn_;
    // Rebuilt for each camera frame, then filled root by root.
    objects.clear();
    for (GameObject* root : runtime.GetScene().Roots()) {
        // Buildings far to the side of the camera are out of the 9:16 view: skip them whole.
        const float aside = std::abs(root->GetTransform().Position().x - cameraPosition_.x);
        // The distance is taken from the root alone, so its children are kept or dropped with it:
        // with the camera at x = 0, a root at 69 is drawn and one at 70 is not. Canvas roots are
        // left to DrawCanvas.
        if (root->GetComponent<Canvas>() == nullptr && aside < CULL_DISTANCE) {
            Scene::ActiveDescendants(*root, objects, true);
        }
    }
    const double time = runtime.Clock().Time();
    for (const GameObject* object : objects) {
        const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (renderer == nullptr || !renderer->visible) {
            continue;
        }
        const Material* material = renderer->CurrentMaterial();
        const glm::mat4 model = object->GetTransform().LocalToWorld();
        const std::string& mesh = renderer->mesh;
        glm::vec4 color = material != nullptr ? material->Color() : DefaultColor(mesh);
        // The mesh name selects the boxes that represent it. The rope's box is raised by half a
        // unit so that it spans local y from 0 to 1, starting at the object's origin, and is
        // widened only in x and z.
        if (mesh == meshes::CLEANER) {
            DrawCleaner(*object, model, time);
        } else if (mesh == meshes::ROPE) {
            // The rope's own thickness is under a pixel at a floor's distance; drawn thicker, it
            // reads as the line the cleaner hangs from.
            DrawBox(glm::scale(glm::translate(model, glm::vec3(0.0f, 0.5f, 0.0f)),
                               glm::vec3(ROPE_WIDENING, 1.0f, ROPE_WIDENING)),
                    color);
        } else if (mesh == meshes::FAN) {
            // Two crossed blades and a darker hub. The hub is 0.2 deep against the blades' 0.08,
            // so it stands out 0.06 on either side.
            DrawBox(glm::scale(model, glm::vec3(1.0f, 0.18f, 0.08f)), color);
            DrawBox(glm::scale(model, glm::vec3(0.18f, 1.0f, 0.08f)), color);
            DrawBox(glm::scale(model, glm::vec3(0.3f, 0.3f, 0.2f)), color * 0.7f);
        } else if (mesh == meshes::WINDOW) {
            // The location falls back to -1 when there is no material or it lacks that value. Only
            // windows pass a look number, derived from the material's name.
            const float shine = material != nullptr && material->HasFloat("_ShineLocation")
                                    ? material->GetFloat("_ShineLocation")
                                    : -1.0f;
            const float width = material != nullptr ? material->GetFloat("_ShineWidth") : 0.0f;
            DrawBox(model, color, LookOf(material), shine, width);
        } else {
            if (mesh == meshes::TOWER) {
                // Darkens the tower's colour but not its alpha; the default grey of 0.8 becomes
                // 0.624.
                color = glm::vec4(glm::vec3(color) * 0.78f, color.a);
            }
            DrawBox(model, color);
        }
    }
}

// Builds the figure from boxes and poses it by formula from the state's name and the time since it
// began, so no pose is stored between frames.
void GlRenderer::DrawCleaner(const GameObject& object, const glm::mat4& model, double time) {
    // The pose comes from the animation state of the figure's nearest animated ancestor.
    std::string state;
    double since = 0.0;
    // The search starts at the object itself and stops at the first player found. Without one, the
    // state stays empty and the figure holds the rope with both arms.
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        if (const AnimationPlayer* player = o->GetComponent<AnimationPlayer>()) {
            state = player->CurrentState();
            since = time - player->StateStartTime();
            break;
        }
    }
    float leftArm = 160.0f;  // degrees from hanging down: up, holding the rope
    float rightArm = 160.0f;
    float lift = 0.0f;
    if (state == clips::WORK) {
        // Swings between 55 and 125 degrees, a little over two strokes a second, while the other
        // arm stays up.
        rightArm = 90.0f + 35.0f * static_cast<float>(std::sin(since * 14.0));
        leftArm = 150.0f;
    } else if (state == clips::CELEBRATION) {
        // The arms move against each other between 130 and 170 degrees. The absolute sine below
        // turns the lift into hops of at most 0.08, never below the resting height.
        leftArm = 150.0f + 20.0f * static_cast<float>(std::sin(since * 10.0));
        rightArm = 150.0f - 20.0f * static_cast<float>(std::sin(since * 10.0));
        lift = 0.08f * static_cast<float>(std::abs(std::sin(since * 8.0)));
    }
    const glm::mat4 base = glm::translate(model, glm::vec3(0.0f, lift, 0.0f));
    // Positions and sizes are in the figure's own units. Building on base makes all parts rise
    // together in a hop, and the scale comes last so that it does not stretch the offset.
    auto part = [&](glm::vec3 at, glm::vec3 size, glm::vec4 color) {
        DrawBox(glm::scale(glm::translate(base, at), size), color);
    };
    const glm::vec4 overall{0.15f, 0.40f, 0.80f, 1.0f};
    const glm::vec4 skin{1.0f, 0.80f, 0.65f, 1.0f};
    part({0.0f, 0.05f, 0.0f}, {0.62f, 0.8f, 0.38f}, overall);
    part({0.0f, 0.72f, 0.0f}, {0.42f, 0.42f, 0.42f}, skin);
    part({0.0f, 0.97f, 0.0f}, {0.48f, 0.14f, 0.48f}, {1.0f, 0.82f, 0.1f, 1.0f});
    part({-0.16f, -0.6f, 0.0f}, {0.2f, 0.55f, 0.25f}, {0.2f, 0.2f, 0.25f, 1.0f});
    part({0.16f, -0.6f, 0.0f}, {0.2f, 0.55f, 0.25f}, {0.2f, 0.2f, 0.25f, 1.0f});
    part({0.45f, -0.35f, 0.0f}, {0.3f, 0.3f, 0.3f}, {0.85f, 0.2f, 0.2f, 1.0f});
    for (int side = -1; side <= 1; side += 2) {
        // The sign mirrors the arms, so a raised arm leans inwards on both sides. At 160 degrees a
        // hand ends about 0.2 nearer the middle than its shoulder and 0.56 above it.
        const float angle = glm::radians(side < 0 ? leftArm : rightArm) * static_cast<float>(-side);
        glm::mat4 arm =
            glm::translate(base, glm::vec3(0.4f * static_cast<float>(side), 0.38f, 0.0f));
        arm = glm::rotate(arm, angle, glm::vec3(0.0f, 0.0f, 1.0f));
        // The box is 0.6 long and centred 0.3 below the pivot, so its upper end stays at the
        // shoulder as the arm turns.
        DrawBox(glm::scale(glm::translate(arm, glm::vec3(0.0f, -0.3f, 0.0f)),
                           glm::vec3(0.16f, 0.6f, 0.18f)),
                skin);
    }
}

// Positions are worked out afresh from the burst's age, so nothing is simulated or stored per
// particle, and skipped frames do not change the path.
void GlRenderer::DrawParticles(Runtime& runtime) {
    const std::vector<GameObject*>& objects = drawn_;  // those DrawMeshes found in view
    const double time = runtime.Clock().Time();
    for (const GameObject* object : objects) {
        const ParticleSystem* system = object->GetComponent<ParticleSystem>();
        if (system == nullptr || !system->IsPlaying()) {
            continue;
        }
        const float age = static_cast<float>(time - system->PlayStartTime());
        // The lower bound prevents a division by zero for a system with no lifetime.
        const float lifetime = std::max(system->lifetime, 0.01f);
        if (age < 0.0f || age > lifetime) {
            continue;
        }
        // Sparkles fly out in the facade's plane, slowing down, and shrink away.
        const glm::vec3 origin = object->GetTransform().Position();
        const float fade = 1.0f - age / lifetime;
        // The speed falls evenly to zero at the end of the lifetime. With a lifetime of 1, the
        // travel is 0.375 at half time and 0.5 at the end.
        const float travel = age * (1.0f - 0.5f * age / lifetime);
        for (int i = 0; i < system->burstCount; ++i) {
            // Each particle has its own slice of the circle and is moved by up to 0.6 of it, which
            // looks random without leaving large gaps. With six particles, a slice is 60 degrees
            // and the shift at most 36.
            const float angle = 6.2831853f * (static_cast<float>(i) + 0.6f * Spread(i, 1)) /
                                static_cast<float>(std::max(system->burstCount, 1));
            const float speed = system->speed * (0.55f + 0.6f * Spread(i, 2));
            const glm::vec3 at =
                origin + glm::vec3(std::cos(angle), std::sin(angle), 0.0f) * speed * travel;
            glm::mat4 model = glm::translate(glm::mat4(1.0f), at);
            model =
                glm::rotate(model, age * 7.0f + static_cast<float>(i), glm::vec3(0.3f, 0.2f, 1.0f));
            // The fixed 0.03 keeps the size above zero when fade reaches 0, so DrawBox can still
            // invert the matrix.
            model = glm::scale(model, glm::vec3((0.11f + 0.07f * Spread(i, 3)) * fade + 0.03f));
            DrawBox(model, SPARKLE[static_cast<std::size_t>(i) % SPARKLE.size()]);
        }
    }
}

// Only the start time, the playing flag and the burst count come from the system; duration and
// speed are the confetti constants, in canvas units rather than the world's.
void GlRenderer::DrawConfetti(const ParticleSystem& system, glm::vec2 origin, double time) {
    const float age = static_cast<float>(time - system.PlayStartTime());
    if (!system.IsPlaying() || age < 0.0f || age > CONFETTI_SECONDS) {
        return;
    }
    // Thrown upwards in a fan, slowed by the air, then drifting down at the speed the air
    // allows; each piece flutters by turning its width.
    const float slowed = (1.0f - std::exp(-CONFETTI_DRAG * age)) / CONFETTI_DRAG;
    // The steady falling speed at which drag balances gravity, about 528 units a second.
    const float fall = CONFETTI_FALL / CONFETTI_DRAG;
    // Fully opaque until 2.4 seconds, then fading: half at 2.7 and gone at 3.
    const float alpha = std::clamp((CONFETTI_SECONDS - age) / 0.6f, 0.0f, 1.0f);
    for (int i = 0; i < system.burstCount; ++i) {
        // Straight up, give or take 0.95 radians, or about 54 degrees to each side.
        const float angle = 1.5707963f + (Spread(i, 4) - 0.5f) * 1.9f;
        const float speed = CONFETTI_SPEED * (0.45f + 0.55f * Spread(i, 5));
        const glm::vec2 velocity = glm::vec2(std::cos(angle), std::sin(angle)) * speed;
        // The exact solution for motion with drag proportional to speed. Adding fall to the
        // starting velocity makes the vertical speed begin at velocity.y and settle at -fall.
        const glm::vec2 at =
            origin + glm::vec2(velocity.x * slowed, (velocity.y + fall) * slowed - fall * age);
        const float flutter =
            std::abs(std::cos(age * (4.0f + 6.0f * Spread(i, 6)) + 7.0f * Spread(i, 7)));
        // The width never drops below a quarter of its full size, so a piece seen edge-on remains
        // visible.
        const glm::vec2 half{(6.0f + 8.0f * Spread(i, 8)) * (0.25f + 0.75f * flutter),
                             9.0f + 8.0f * Spread(i, 9)};
        glm::vec4 color = CONFETTI[static_cast<std::size_t>(i) % CONFETTI.size()];
        color.a *= alpha;
        Rect(at, half, color, 3.0f);
    }
}

// Draws one canvas element, with centre and half size in canvas units. The shape number selects
// what the UI shader draws inside the rectangle.
void GlRenderer::Rect(glm::vec2 centre, glm::vec2 half, glm::vec4 color, float radius, float fill,
                      int shape, GLuint texture) {
    glUniform2fv(uiUniforms_.centre, 1, glm::value_ptr(centre));
    glUniform2fv(uiUniforms_.half, 1, glm::value_ptr(half));
    glUniform4fv(uiUniforms_.color, 1, glm::value_ptr(color));
    // A corner cannot be rounder than the shorter half side: with half sizes 100 and 20, a radius
    // of 45 becomes 20.
    glUniform1f(uiUniforms_.radius, std::min(radius, std::min(half.x, half.y)));
    glUniform1f(uiUniforms_.fill, fill);
    glUniform1i(uiUniforms_.shape, shape);
    // Unit 0 is the one Draw gave to the texture uniform. Without a texture, whatever was bound
    // before stays bound.
    if (texture != 0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void GlRenderer::DrawCanvas(const GameObject& canvas, double time) {
    // The order of this list is the painting order, since there is no depth test: later objects
    // cover earlier ones. Within one object the image comes before the text, which puts a label on
    // top of its button.
    for (const GameObject* object : Scene::ActiveDescendants(canvas)) {
        const CanvasPlacement place = PlaceOnCanvas(*object);
        if (const ParticleSystem* system = object->GetComponent<ParticleSystem>()) {
            DrawConfetti(*system, place.position, time);
        }
        if (const Image* image = object->GetComponent<Image>()) {
            DrawImage(*object, place.position, image->size * 0.5f * place.scale,
                      std::min(place.scale.x, place.scale.y));
        }
        if (object->GetComponent<Text>() != nullptr) {
            // Images follow the scale of each axis, but text takes the smaller one so that its
            // letters are not stretched.
            DrawText(*object, place.position, std::min(place.scale.x, place.scale.y));
        }
    }
}

void GlRenderer::DrawImage(const GameObject& object, glm::vec2 centre, glm::vec2 half,
                           float /*scale*/) {
    const Image& image = *object.GetComponent<Image>();
    if (half.x <= 0.0f || half.y <= 0.0f) {
        return;
    }
    const SpriteLook look = LookOfSprite(image.sprite);
    // The object's own colour multiplies the look's, so it can tint the sprite or fade it through
    // alpha.
    const glm::vec4 color = look.color * image.color;
    // Turns the look's share into canvas units: half sizes of 200 and 60 with a share of 0.45 give
    // a radius of 27.
    const float radius = look.radius * std::min(half.x, half.y);
    // A soft shadow under buttons and panels gives them some depth.
    if (look.color.a > 0.9f && image.sprite != sprites::BAR_FILL) {
        // Drawn first and 8 units lower, so the image covers all but its lower edge. Its strength
        // follows the tinted alpha, so it fades with the button. Looks with an alpha of 0.9 or
        // less, such as the link button's, cast none.
        Rect(centre + glm::vec2(0.0f, -8.0f), half, {0.0f, 0.0f, 0.0f, 0.22f * color.a}, radius,
             image.fillAmount, look.shape);
    }
    Rect(centre, half, color, radius, image.fillAmount, look.shape);
    if (look.symbol != 0) {
        // The play triangle fills more of its button than the switches' and Back's symbols,
        // whose shapes keep inside half their box. An "off" switch is struck through, which
        // says so without relying on the colour.
        const float share = look.symbol == 3 ? 0.6f : 1.05f;
        // Using the tinted alpha here makes the symbol fade together with its button.
        Rect(centre, half * share, {1.0f, 1.0f, 1.0f, color.a}, 0.0f, 1.0f, look.symbol);
    }
}

// Returns the cached texture for a text and size, making it on first use, or null when the font or
// rendering fails. Colour is not part of the key: glyphs are rendered white and tinted when drawn.
// The cache owns the result, so use it at once and do not keep it, as Draw may delete it.
const GlRenderer::TextTexture* GlRenderer::TextFor(const std::string& text, int pixelSize,
                                                   std::uint32_t /*rgba*/) {
    const TextKey key{text, pixelSize, 0};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUse = frame_;
        return &it->second;
    }
    // A reference into the map, so a font opened below is stored for later calls. After a failure
    // the entry stays null and the next call tries again.
    TTF_Font*& font = fonts_[pixelSize];
    if (font == nullptr) {
        font = TTF_OpenFont(FONT_FILE, pixelSize);
        if (font == nullptr) {
            return nullptr;
        }
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
    if (rendered == nullptr) {
        return nullptr;
    }
    // This format has the bytes in the order R, G, B, A on every machine, which is what GL_RGBA
    // with unsigned bytes expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return nullptr;
    }
    TextTexture made;
    made.width = rgba->w;
    made.height = rgba->h;
    made.lastUse = frame_;
    glGenTextures(1, &made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    // Surface rows may be padded, and GL counts a row in pixels: a pitch of 416 bytes means 104
    // pixels, even if the text is 101 wide. Without this the letters would come out slanted. The
    // setting is global, so it is put back after the upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The default minifying filter expects mipmaps; as none are made, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Stops linear filtering from mixing in the opposite edge at the border of the text.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &texts_.emplace(key, made).first->second;
}

void GlRenderer::DrawText(const GameObject& object, glm::vec2 centre, float scale) {
    const Text& label = *object.GetComponent<Text>();
    if (label.text.empty() || scale <= 0.0f) {
        return;
    }
    const float pixelsPerUnit = static_cast<float>(view_.w) / CANVAS_WIDTH;
    // Text is rendered at the size it will have on the screen, which keeps it sharp in any window.
    // At half a pixel per canvas unit, font size 48 and scale 1 give 24 pixels. The limits bound
    // the size of the textures.
    const int pixelSize =
        std::clamp(static_cast<int>(label.fontSize * scale * pixelsPerUnit), 6, 200);
    const TextTexture* texture = TextFor(label.text, pixelSize, 0);
    if (texture == nullptr) {
        return;
    }
    // Converts back to canvas units so that one texture pixel covers one view pixel: 120 pixels at
    // half a pixel per unit give a half width of 120.
    const glm::vec2 half = glm::vec2(texture->width, texture->height) * 0.5f / pixelsPerUnit;
    // Shape 1 is the textured one, and the label's colour tints the white glyphs.
    Rect(centre, half, label.color, 0.0f, 1.0f, 1, texture->texture);
}

}  // namespace telvanor
