#include "render/scene_looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/whole_number.h"
#include "render/mesh_colors.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"

namespace telvanor::render {

namespace {

static_assert(CANVAS_UNITS_WIDE == CANVAS_WIDTH);

// Farther than this to the side of the camera, nothing shows in the view.
constexpr float CULL_DISTANCE = 70.0f;
constexpr glm::vec4 SKY{0.30f, 0.60f, 0.94f, 1.0f};
constexpr glm::vec4 HORIZON{0.98f, 0.86f, 0.74f, 1.0f};
// How far a tower is drawn on below its lowest floor (world units).
constexpr float TOWER_FOOT = 400.0f;

// How a sprite is drawn: its colour, corner radius as a share of the shorter half side, shape
// and a white symbol drawn on it (RoundedRect for none).
struct SpriteLook {
    glm::vec4 color;
    float radius;
    Shape shape;
    Shape symbol;
};

SpriteLook LookOfSprite(const std::string& sprite);

// The half size a label keeps within: its box, and inside the shape it is written on (the
// image of its parent), the rectangle of that shape's inner part where a line of text fits:
// in a circle, 0.78 of its radius across and 0.5 of it up and down; in a rounded rectangle,
// its size less its corners' rounding.
glm::vec2 LabelRoom(const GameObject& object, glm::vec2 box) {
    const GameObject* parent = object.Parent();
    const Image* image = parent != nullptr ? parent->GetComponent<Image>() : nullptr;
    if (image == nullptr) {
        return box;
    }
    const glm::vec2 half = image->size * 0.5f * PlaceOnCanvas(*parent).scale;
    const SpriteLook look = LookOfSprite(image->sprite);
    glm::vec2 inner = half;
    if (look.shape == Shape::Circle) {
        const float radius = std::min(half.x, half.y);
        inner = {radius * 0.78f, radius * 0.5f};
    } else {
        const float rounding = look.radius * std::min(half.x, half.y);
        inner = half - glm::vec2(rounding * 0.3f, rounding * 0.1f);
    }
    return glm::min(box, inner);
}

SpriteLook LookOfSprite(const std::string& sprite) {
    constexpr Shape NONE = Shape::RoundedRect;
    if (sprite == sprites::BUTTON_PLAY || sprite == sprites::BUTTON_NEXT ||
        sprite == sprites::BUTTON_GO) {
        return {{0.30f, 0.74f, 0.36f, 1.0f},
                0.45f,
                Shape::RoundedRect,
                sprite == sprites::BUTTON_PLAY ? Shape::Play : NONE};
    }
    const glm::vec4 switchOn{0.20f, 0.60f, 0.85f, 1.0f};
    const glm::vec4 switchOff{0.55f, 0.58f, 0.62f, 1.0f};
    if (sprite == sprites::SOUND_ON) {
        return {switchOn, 1.0f, Shape::Circle, Shape::SoundOn};
    }
    if (sprite == sprites::SOUND_OFF) {
        return {switchOff, 1.0f, Shape::Circle, Shape::SoundOff};
    }
    if (sprite == sprites::VIBRATION_ON) {
        return {switchOn, 1.0f, Shape::Circle, Shape::VibrationOn};
    }
    if (sprite == sprites::VIBRATION_OFF) {
        return {switchOff, 1.0f, Shape::Circle, Shape::VibrationOff};
    }
    if (sprite == sprites::BUTTON_LINK) {
        return {{0.97f, 0.97f, 0.95f, 0.78f}, 0.5f, Shape::RoundedRect, NONE};
    }
    if (sprite == sprites::BUTTON_BACK) {
        return {{0.95f, 0.55f, 0.20f, 1.0f}, 0.35f, Shape::RoundedRect, Shape::Back};
    }
    if (sprite == sprites::BAR_BACK) {
        return {{0.18f, 0.22f, 0.30f, 0.85f}, 1.0f, Shape::RoundedRect, NONE};
    }
    if (sprite == sprites::BAR_FILL) {
        return {{0.98f, 0.80f, 0.20f, 1.0f}, 1.0f, Shape::RoundedRect, NONE};
    }
    if (sprite == sprites::BAR_HEAD || sprite == sprites::BADGE) {
        return {{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, Shape::Circle, NONE};
    }
    if (sprite == sprites::DIALOG_NORMAL) {
        return {{0.97f, 0.96f, 0.92f, 1.0f}, 0.12f, Shape::RoundedRect, NONE};
    }
    if (sprite == sprites::DIALOG_EPIC) {
        // Light violet: the dark text reads on it.
        return {{0.84f, 0.76f, 0.98f, 1.0f}, 0.12f, Shape::RoundedRect, NONE};
    }
    if (sprite == sprites::STARS) {
        return {{1.0f, 0.84f, 0.25f, 1.0f}, 0.0f, Shape::Stars, NONE};
    }
    if (sprite == sprites::HAND) {
        return {{1.0f, 0.85f, 0.72f, 1.0f}, 1.0f, Shape::Hand, NONE};
    }
    return {{0.8f, 0.8f, 0.8f, 1.0f}, 0.2f, Shape::RoundedRect, NONE};
}

// A fixed number from 0 to 1 for particle `i` and a salt, so every burst looks the same.
float Spread(int i, int salt) {
    const float x = std::sin(static_cast<float>(i) * 12.9898f + static_cast<float>(salt) * 78.233f);
    const float scaled = x * 43758.547f;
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

// The towers' walls, one of a warm palette for each building, told apart by where it stands.
constexpr std::array<glm::vec3, 6> WALLS = {
    glm::vec3(1.00f, 0.84f, 0.60f), glm::vec3(0.94f, 0.58f, 0.42f), glm::vec3(1.00f, 0.74f, 0.56f),
    glm::vec3(0.56f, 0.82f, 0.78f), glm::vec3(0.98f, 0.68f, 0.66f), glm::vec3(0.92f, 0.82f, 0.50f)};
constexpr glm::vec4 SILL{0.98f, 0.95f, 0.88f, 1.0f};

// The game's name on the home screen, at this height of the view (canvas units), in the sky
// above the building's roof.
constexpr std::string_view GAME_TITLE = "Telvanor";
constexpr float TITLE_HEIGHT = 560.0f;
constexpr float TITLE_SIZE = 120.0f;
// The floor's number on the game screen, this far below the Back button.
constexpr float FLOOR_BELOW_BACK = 130.0f;
// Room between a dialog panel's edge and what shows on it (canvas units, at full size).
constexpr float PANEL_PADDING = 70.0f;

// A fixed number from 0 to 1 for a place.
float PlaceHash(float x, float y) {
    const float h = std::sin(x * 12.9898f + y * 78.233f) * 43758.547f;
    return h - std::floor(h);
}

glm::vec4 WallColor(float x, bool tower) {
    const auto building = static_cast<std::size_t>(std::abs(std::lround(x / 10.0f)));
    const glm::vec3 wall = WALLS[(building * 7u + 3u) % WALLS.size()];
    // The floors' panels stand out a little lighter than the tower behind them.
    return {tower ? wall * 0.86f : glm::min(wall * 1.06f, glm::vec3(1.0f)), 1.0f};
}

}  // namespace

// A window's box as the looks keep it: its centre, half its size and its face to the street.
SceneLooks::Pane SceneLooks::PaneOf(const glm::mat4& model) {
    return {glm::vec3(model[3]),
            glm::vec2(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1]))) * 0.5f,
            model[3].z - 0.5f * glm::length(glm::vec3(model[2]))};
}

Surface SurfaceOf(const Material* material) {
    if (material == nullptr) {
        return Surface::Plain;
    }
    const std::string& name = material->Name();
    if (name == materials::WINDOW_CLEAN) {
        return Surface::Clean;
    }
    const std::size_t digit = materials::WINDOW_DIRT.size();
    if (name.size() == digit + 1 && name.starts_with(materials::WINDOW_DIRT) &&
        name[digit] >= '1' && name[digit] < '1' + DIRT_LOOKS) {
        return static_cast<Surface>(static_cast<int>(Surface::Dirt1) + (name[digit] - '1'));
    }
    return Surface::Plain;
}

// The colour a mesh is drawn in when it has no material of its own.
glm::vec4 DefaultColor(std::string_view mesh) {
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

PixelRect ViewIn(int drawableWidth, int drawableHeight) {
    int w = drawableWidth;
    int h = w * 16 / 9;
    if (h > drawableHeight) {
        h = drawableHeight;
        w = h * 9 / 16;
    }
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
}

CanvasEdges CanvasEdgesIn(int drawableWidth, int drawableHeight, const SafeInsets& safe) {
    const PixelRect view = ViewIn(drawableWidth, drawableHeight);
    return CanvasEdgesAround(view.x, view.y, view.width, view.height, drawableWidth, drawableHeight,
                             safe);
}

const Frame& SceneLooks::Compose(Runtime& runtime, const GameObject* camera,
                                 const GameObject* canvas, int drawableWidth, int drawableHeight) {
    frame_.drawableWidth = drawableWidth;
    frame_.drawableHeight = drawableHeight;
    frame_.view = ViewIn(drawableWidth, drawableHeight);
    frame_.sky = SKY;
    frame_.horizon = HORIZON;
    frame_.boxes.clear();
    frame_.canvas.clear();
    frame_.labels.clear();
    drawn_.clear();
    roofs_.clear();
    panes_.clear();
    cleanerProbe_.clear();
    const double time = runtime.Clock().Time();

    frame_.hasScene = camera != nullptr;
    if (camera != nullptr) {
        const Camera* lens = camera->GetComponent<Camera>();
        const float fov = lens != nullptr ? lens->verticalFieldOfView : 60.0f;
        const float nearPlane = lens != nullptr ? lens->nearPlane : 0.3f;
        const float farPlane = lens != nullptr ? lens->farPlane : 1000.0f;
        // The game's z points into the facade, GL's out of the screen: flip it.
        const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                               glm::inverse(camera->GetTransform().LocalToWorld());
        const glm::mat4 projection =
            glm::perspective(glm::radians(fov), 9.0f / 16.0f, nearPlane, farPlane);
        frame_.viewProjection = projection * view;
        // The 9:16 view's picture laid where the view is in the whole drawable area; what
        // falls outside the view's square of -1 to 1 is the wider picture beside it.
        const PixelRect& v = frame_.view;
        const float width = static_cast<float>(drawableWidth);
        const float height = static_cast<float>(drawableHeight);
        const float bottom = static_cast<float>(drawableHeight - v.y - v.height);
        const glm::mat4 toDrawable = glm::scale(
            glm::translate(
                glm::mat4(1.0f),
                glm::vec3(
                    (2.0f * static_cast<float>(v.x) + static_cast<float>(v.width)) / width - 1.0f,
                    (2.0f * bottom + static_cast<float>(v.height)) / height - 1.0f, 0.0f)),
            glm::vec3(static_cast<float>(v.width) / width, static_cast<float>(v.height) / height,
                      1.0f));
        frame_.wideViewProjection = toDrawable * frame_.viewProjection;
        // How far a world unit at a distance of 1 reaches across the drawable area, each way,
        // in its own units of -1 to 1.
        clipScale_ = {toDrawable[0][0] * projection[0][0], toDrawable[1][1] * projection[1][1]};
        pixelsPerUnitAtOne_ =
            static_cast<float>(v.height) / (2.0f * std::tan(glm::radians(fov) * 0.5f));
        tanHalfFov_ = std::tan(glm::radians(fov) * 0.5f);
        cameraPosition_ = camera->GetTransform().Position();
    }
    // The building the camera shows (the one browsed to on the home screen).
    shownBuilding_ = 0;
    if (camera != nullptr) {
        float nearest = 0.0f;
        const std::string_view prefix = "building";
        for (const GameObject* root : runtime.GetScene().Roots()) {
            const std::string& name = root->Name();
            const float aside = std::abs(root->GetTransform().Position().x - cameraPosition_.x);
            if (!name.starts_with(prefix)) {
                continue;
            }
            const std::optional<int> number =
                ParseWholeNumber<int>(std::string_view(name).substr(prefix.size()), Minus::Refused);
            if (number && (shownBuilding_ == 0 || aside < nearest)) {
                shownBuilding_ = *number;
                nearest = aside;
            }
        }
    }
    // The canvas first: whether a dialog shows decides whether the cleaner is drawn.
    dialogShown_ = false;
    frame_.dim = 0.0f;
    frame_.hasCanvas = canvas != nullptr && canvas->ActiveInHierarchy();
    if (frame_.hasCanvas) {
        AddCanvas(runtime, *canvas, time);
        AddFocusRing();
    }
    if (camera != nullptr) {
        AddMeshes(runtime);
        AddSparkles(time);
    }
    return frame_;
}

bool SceneLooks::BoxInView(const glm::mat4& model) const {
    // The box's bounding sphere against the picture's edges, seen from the camera.
    const float radius =
        0.5f * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[1])) +
                glm::length(glm::vec3(model[2])));
    const glm::vec4 clip = frame_.wideViewProjection * model[3];
    if (clip.w <= -radius) {
        return false;
    }
    const float w = std::max(clip.w, 1e-3f);
    return std::abs(clip.x) <= w + radius * clipScale_.x &&
           std::abs(clip.y) <= w + radius * clipScale_.y;
}

bool SceneLooks::InView(glm::vec3 world) const {
    const glm::vec2 pixel = PixelOf(world);
    return pixel.x >= 0.0f && pixel.y >= 0.0f &&
           pixel.x <= static_cast<float>(frame_.drawableWidth) &&
           pixel.y <= static_cast<float>(frame_.drawableHeight);
}

glm::vec2 SceneLooks::PixelOf(glm::vec3 world) const {
    const glm::vec4 clip = frame_.wideViewProjection * glm::vec4(world, 1.0f);
    if (clip.w <= 0.0f) {
        return glm::vec2(-1.0f);
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(frame_.drawableWidth),
            (1.0f - ndc.y) * 0.5f * static_cast<float>(frame_.drawableHeight)};
}

std::vector<SceneLooks::WindowProbe> SceneLooks::ProbeWindows() const {
    std::vector<WindowProbe> probes;
    for (const GameObject* object : drawn_) {
        const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (renderer == nullptr || renderer->mesh != meshes::WINDOW ||
            renderer->CurrentMaterial() == nullptr) {
            continue;
        }
        const glm::vec2 pixel = PixelOf(object->GetTransform().Position());
        if (pixel.x >= 0 && pixel.y >= 0 && pixel.x < static_cast<float>(frame_.drawableWidth) &&
            pixel.y < static_cast<float>(frame_.drawableHeight)) {
            probes.push_back({pixel, renderer->CurrentMaterial()->Name()});
        }
    }
    return probes;
}

std::vector<SceneLooks::CleanerProbe> SceneLooks::ProbeCleaner() const {
    return cleanerProbe_;
}

void SceneLooks::AddBox(const glm::mat4& model, const glm::vec4& color) {
    frame_.boxes.push_back({model, color});
}

void SceneLooks::AddMeshes(Runtime& runtime) {
    for (GameObject* root : runtime.GetScene().Roots()) {
        // Buildings far to the side of the camera are out of view: skip them whole.
        const float aside = std::abs(root->GetTransform().Position().x - cameraPosition_.x);
        if (root->GetComponent<Canvas>() == nullptr && aside < CULL_DISTANCE) {
            Scene::ActiveDescendants(*root, drawn_, true);
        }
    }
    FindBursts();
    const double time = runtime.Clock().Time();
    // The cleaner, the crane and the rope are drawn once the towers and windows around them
    // are known.
    const GameObject* figure = nullptr;
    const GameObject* arm = nullptr;
    const GameObject* mast = nullptr;
    const GameObject* rope = nullptr;
    for (const GameObject* object : drawn_) {
        const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (renderer == nullptr || !renderer->visible) {
            continue;
        }
        const Material* material = renderer->CurrentMaterial();
        const glm::mat4 model = object->GetTransform().LocalToWorld();
        const std::string& mesh = renderer->mesh;
        glm::vec4 color = material != nullptr ? material->Color() : DefaultColor(mesh);
        if (mesh == meshes::CLEANER) {
            figure = object;
        } else if (mesh == meshes::ROPE) {
            rope = object;
        } else if (mesh == meshes::CRANE_ARM) {
            arm = object;
        } else if (mesh == meshes::CRANE_MAST) {
            mast = object;
        } else if (mesh == meshes::FAN) {
            const std::size_t first = frame_.boxes.size();
            AddBox(glm::scale(model, glm::vec3(1.0f, 0.18f, 0.08f)), color);
            AddBox(glm::scale(model, glm::vec3(0.18f, 1.0f, 0.08f)), color);
            AddBox(glm::scale(model, glm::vec3(0.3f, 0.3f, 0.2f)), color * 0.7f);
            for (std::size_t i = first; i < frame_.boxes.size(); ++i) {
                frame_.boxes[i].ambient = true;
            }
        } else if (mesh == meshes::WINDOW && !BoxInView(model)) {
            // Out of view: only where it is, for the figure's size.
            panes_.push_back(PaneOf(model));
        } else if ((mesh == meshes::PROP || mesh == meshes::FACADE) && !BoxInView(model)) {
            continue;
        } else if (mesh == meshes::WINDOW) {
            const float shine = material != nullptr && material->HasFloat("_ShineLocation")
                                    ? material->GetFloat("_ShineLocation")
                                    : -1.0f;
            const float width = material != nullptr ? material->GetFloat("_ShineWidth") : 0.0f;
            const Pane pane = PaneOf(model);
            Box box{model, color, SurfaceOf(material), shine, width};
            if (box.surface == Surface::Clean && !bursts_.empty()) {
                WipeIfJustCleaned(*renderer, pane, time, box);
            }
            frame_.boxes.push_back(box);
            panes_.push_back(pane);
            // A sill under the window, catching the light.
            AddBox(glm::scale(
                       glm::translate(glm::mat4(1.0f),
                                      pane.centre + glm::vec3(0.0f, -pane.half.y * 1.04f, -0.08f)),
                       glm::vec3(pane.half.x * 2.15f, pane.half.y * 0.1f, 0.22f)),
                   SILL);
        } else if (mesh == meshes::PROP) {
            AddProp(model);
        } else {
            if (mesh == meshes::TOWER || mesh == meshes::FACADE) {
                color = WallColor(model[3].x, mesh == meshes::TOWER);
            }
            if (mesh == meshes::TOWER) {
                const glm::vec3 size(glm::length(glm::vec3(model[0])),
                                     glm::length(glm::vec3(model[1])),
                                     glm::length(glm::vec3(model[2])));
                roofs_.push_back({model[3].x, size.x * 0.5f, model[3].y + size.y * 0.5f,
                                  model[3].z - size.z * 0.5f});
                // The tower goes on down to the street, far below any view, so that a screen
                // taller than the view never shows a building ending in the air.
                glm::mat4 foot = model;
                foot[1] = model[1] * (TOWER_FOOT / size.y);
                foot[3] = model[3] - glm::vec4(glm::vec3(model[1]) / size.y, 0.0f) *
                                         (0.5f * size.y + 0.5f * TOWER_FOOT);
                AddBox(foot, color);
            }
            AddBox(model, color);
        }
    }
    glm::vec3 top(0.0f);
    // While a dialog shows, the cleaner and his rope are not drawn: the panel would cover him
    // only in part.
    if (figure == nullptr || dialogShown_) {
        AddCrane(arm, mast, arm != nullptr ? arm->GetTransform().Position() : glm::vec3(0.0f),
                 false, top);
        return;
    }
    const glm::vec3 hand = AddCleaner(*figure, figure->GetTransform().LocalToWorld(), time);
    // A cleaner in view hangs from the crane on the roof of his own building, wherever the
    // scene's crane parts were last sent (browsing the buildings moves them); one out of view
    // (waiting below the home screen) leaves the crane where the scene has it.
    const bool inView = InView(hand);
    const bool crane = AddCrane(arm, mast, hand, inView, top);
    if (rope != nullptr) {
        if (!crane) {
            // No crane to hang from (the epic floors have none): the rope goes straight up to
            // where the scene's crane hook is, out of view.
            top = hand + glm::vec3(0.0f, rope->GetTransform().LocalScale().y, 0.0f);
        }
        const MeshRenderer* renderer = rope->GetComponent<MeshRenderer>();
        const Material* material = renderer->CurrentMaterial();
        AddRope(top, hand, inView,
                material != nullptr ? material->Color() : DefaultColor(meshes::ROPE));
    }
    if (!cleanerProbe_.empty()) {
        cleanerProbe_.back().hand = PixelOf(hand);
        cleanerProbe_.back().ropeTop = PixelOf(top);
        cleanerProbe_.back().crane = crane;
    }
}

void SceneLooks::AddProp(const glm::mat4& model) {
    // What blocks a cell is a thing on the facade, chosen by its place: a planter with its
    // flowers, an air conditioner, closed shutters or a shop sign. Parts in the prop's own
    // unit cube; its front is towards -z.
    auto part = [&](glm::vec3 at, glm::vec3 size, glm::vec3 color) {
        AddBox(glm::scale(glm::translate(model, at), size), glm::vec4(color, 1.0f));
    };
    const float pick = PlaceHash(model[3].x, model[3].y);
    if (pick < 0.3f) {
        part({0.0f, -0.28f, 0.0f}, {0.92f, 0.42f, 0.8f}, {0.80f, 0.42f, 0.26f});
        part({0.0f, -0.07f, -0.05f}, {1.0f, 0.06f, 0.85f}, {0.66f, 0.32f, 0.20f});
        part({0.0f, 0.12f, 0.0f}, {0.95f, 0.38f, 0.7f}, {0.30f, 0.62f, 0.24f});
        part({-0.22f, 0.32f, 0.02f}, {0.5f, 0.36f, 0.6f}, {0.36f, 0.70f, 0.28f});
        part({0.24f, 0.3f, 0.02f}, {0.44f, 0.42f, 0.6f}, {0.26f, 0.56f, 0.22f});
        part({-0.26f, 0.45f, -0.3f}, {0.14f, 0.14f, 0.1f}, {1.0f, 0.45f, 0.62f});
        part({0.12f, 0.5f, -0.32f}, {0.14f, 0.14f, 0.1f}, {1.0f, 0.86f, 0.30f});
        part({0.34f, 0.18f, -0.36f}, {0.12f, 0.12f, 0.1f}, {1.0f, 0.45f, 0.62f});
    } else if (pick < 0.55f) {
        part({0.0f, -0.05f, 0.0f}, {1.0f, 0.72f, 0.8f}, {0.88f, 0.88f, 0.86f});
        part({-0.16f, -0.05f, -0.41f}, {0.56f, 0.52f, 0.02f}, {0.32f, 0.34f, 0.38f});
        part({-0.16f, -0.05f, -0.43f}, {0.16f, 0.16f, 0.02f}, {0.75f, 0.76f, 0.78f});
        for (const float y : {0.12f, -0.02f, -0.16f}) {
            part({0.32f, y, -0.41f}, {0.22f, 0.05f, 0.02f}, {0.45f, 0.47f, 0.5f});
        }
        part({0.0f, -0.45f, -0.1f}, {0.9f, 0.08f, 0.6f}, {0.5f, 0.5f, 0.52f});
    } else if (pick < 0.8f) {
        const glm::vec3 wood =
            pick < 0.68f ? glm::vec3(0.20f, 0.52f, 0.52f) : glm::vec3(0.62f, 0.24f, 0.22f);
        part({0.0f, 0.0f, 0.1f}, {0.96f, 1.0f, 0.3f}, wood);
        for (int i = 0; i < 6; ++i) {
            part({0.0f, 0.38f - 0.15f * static_cast<float>(i), -0.07f}, {0.86f, 0.05f, 0.04f},
                 wood * 0.72f);
        }
        part({0.0f, 0.0f, -0.08f}, {0.04f, 0.96f, 0.04f}, wood * 0.6f);
    } else {
        const glm::vec3 board =
            pick < 0.9f ? glm::vec3(0.98f, 0.58f, 0.18f) : glm::vec3(0.86f, 0.26f, 0.36f);
        part({0.0f, 0.0f, 0.0f}, {1.06f, 0.56f, 0.22f}, board);
        part({0.0f, 0.0f, -0.02f}, {1.0f, 0.48f, 0.2f}, board * 1.08f);
        part({-0.2f, 0.06f, -0.13f}, {0.34f, 0.09f, 0.02f}, {1.0f, 0.98f, 0.92f});
        part({0.24f, 0.06f, -0.13f}, {0.22f, 0.09f, 0.02f}, {1.0f, 0.98f, 0.92f});
        part({0.0f, -0.1f, -0.13f}, {0.7f, 0.05f, 0.02f}, {1.0f, 0.98f, 0.92f});
        for (const float x : {-0.36f, 0.36f}) {
            part({x, 0.42f, 0.05f}, {0.06f, 0.3f, 0.06f}, {0.3f, 0.3f, 0.33f});
        }
    }
}

void SceneLooks::FindBursts() {
    bursts_.clear();
    for (const GameObject* object : drawn_) {
        const ParticleSystem* system = object->GetComponent<ParticleSystem>();
        if (system != nullptr && system->IsPlaying()) {
            bursts_.push_back({system, object->GetTransform().Position(), system->PlayStartTime()});
        }
    }
}

void SceneLooks::AddSparkles(double time) {
    for (const Burst& burst : bursts_) {
        const ParticleSystem* system = burst.system;
        const float age = static_cast<float>(time - system->PlayStartTime());
        const float lifetime = std::max(system->lifetime, 0.01f);
        if (age < 0.0f || age > lifetime) {
            continue;
        }
        // Sparkles fly out in the facade's plane, slowing down, and shrink away.
        const glm::vec3 origin = burst.at;
        const float fade = 1.0f - age / lifetime;
        const float travel = age * (1.0f - 0.5f * age / lifetime);
        for (int i = 0; i < system->burstCount; ++i) {
            const float angle = 6.2831853f * (static_cast<float>(i) + 0.6f * Spread(i, 1)) /
                                static_cast<float>(std::max(system->burstCount, 1));
            const float speed = system->speed * (0.55f + 0.6f * Spread(i, 2));
            const glm::vec3 at =
                origin + glm::vec3(std::cos(angle), std::sin(angle), 0.0f) * speed * travel;
            glm::mat4 model = glm::translate(glm::mat4(1.0f), at);
            model =
                glm::rotate(model, age * 7.0f + static_cast<float>(i), glm::vec3(0.3f, 0.2f, 1.0f));
            model = glm::scale(model, glm::vec3((0.11f + 0.07f * Spread(i, 3)) * fade + 0.03f));
            AddBox(model, SPARKLE[static_cast<std::size_t>(i) % SPARKLE.size()]);
        }
    }
}

void SceneLooks::AddConfetti(const GameObject& object, glm::vec2 origin, double time) {
    const ParticleSystem& system = *object.GetComponent<ParticleSystem>();
    const float age = static_cast<float>(time - system.PlayStartTime());
    if (!system.IsPlaying() || age < 0.0f || age > CONFETTI_SECONDS) {
        return;
    }
    // Thrown upwards in a fan, slowed by the air, then drifting down at the speed the air
    // allows; each piece flutters by turning its width.
    const float slowed = (1.0f - std::exp(-CONFETTI_DRAG * age)) / CONFETTI_DRAG;
    const float fall = CONFETTI_FALL / CONFETTI_DRAG;
    const float alpha = std::clamp((CONFETTI_SECONDS - age) / 0.6f, 0.0f, 1.0f);
    for (int i = 0; i < system.burstCount; ++i) {
        const float angle = 1.5707963f + (Spread(i, 4) - 0.5f) * 1.9f;
        const float speed = CONFETTI_SPEED * (0.45f + 0.55f * Spread(i, 5));
        const glm::vec2 velocity = glm::vec2(std::cos(angle), std::sin(angle)) * speed;
        const glm::vec2 at =
            origin + glm::vec2(velocity.x * slowed, (velocity.y + fall) * slowed - fall * age);
        const float flutter =
            std::abs(std::cos(age * (4.0f + 6.0f * Spread(i, 6)) + 7.0f * Spread(i, 7)));
        const glm::vec2 half{(6.0f + 8.0f * Spread(i, 8)) * (0.25f + 0.75f * flutter),
                             9.0f + 8.0f * Spread(i, 9)};
        glm::vec4 color = CONFETTI[static_cast<std::size_t>(i) % CONFETTI.size()];
        color.a *= alpha;
        AddShape(Shape::RoundedRect, at, half, color, 3.0f);
    }
}

void SceneLooks::AddShape(Shape shape, glm::vec2 centre, glm::vec2 half, glm::vec4 color,
                          float radius, float fill) {
    CanvasItem item;
    item.shape = shape;
    item.centre = centre;
    item.half = half;
    item.color = color;
    item.radius = std::min(radius, std::min(half.x, half.y));
    item.fill = fill;
    frame_.canvas.push_back(item);
}

void SceneLooks::AddCanvas(Runtime& runtime, const GameObject& canvas, double time) {
    for (const GameObject* object : Scene::ActiveDescendants(canvas)) {
        const CanvasPlacement place = PlaceOnCanvas(*object);
        // On the screen: the canvas reaches past the 9:16 view on a taller or wider one.
        const bool onCanvas = std::abs(place.position.x) <
                                  CANVAS_WIDTH * 0.5f * static_cast<float>(frame_.drawableWidth) /
                                      static_cast<float>(frame_.view.width) &&
                              std::abs(place.position.y) <
                                  CANVAS_HEIGHT * 0.5f * static_cast<float>(frame_.drawableHeight) /
                                      static_cast<float>(frame_.view.height);
        if (object->Name() == names::PLAY_BUTTON && onCanvas) {
            AddTitle(runtime, place.position);
        } else if (object->Name() == names::BACK_BUTTON) {
            AddFloorNumber(runtime, place.position);
        }
        if (object->GetComponent<ParticleSystem>() != nullptr) {
            AddConfetti(*object, place.position, time);
        }
        if (const Image* image = object->GetComponent<Image>()) {
            if (image->sprite == sprites::DIALOG_NORMAL || image->sprite == sprites::DIALOG_EPIC) {
                dialogShown_ = true;
                // The scene behind dims as the panel grows in.
                frame_.dim = std::max(frame_.dim, 0.45f * std::clamp(place.scale.y, 0.0f, 1.0f));
            }
            AddImage(*object, place.position, image->size * 0.5f * place.scale);
        }
        if (object->GetComponent<Text>() != nullptr) {
            AddLabel(*object, place.position, place.scale);
        }
    }
}

// A dialog's panel as tall as what shows on it: from just above its highest part to just
// below its lowest (the panel's own size at most), so no empty band is left while its lines
// pop in one by one.
void SceneLooks::FitPanel(const GameObject& panel, glm::vec2& centre, glm::vec2& half) const {
    float top = -1e9f;
    float bottom = 1e9f;
    for (const GameObject* part : Scene::ActiveDescendants(panel)) {
        if (part == &panel || part->GetComponent<ParticleSystem>() != nullptr) {
            continue;
        }
        const CanvasPlacement place = PlaceOnCanvas(*part);
        glm::vec2 size(0.0f);
        if (const Image* image = part->GetComponent<Image>()) {
            size = image->size;
        } else if (const Text* text = part->GetComponent<Text>();
                   text != nullptr && !text->text.empty()) {
            size = glm::vec2(text->size.x, text->fontSize * 1.2f);
        }
        if (size.y <= 0.0f) {
            continue;
        }
        const float reach = size.y * 0.5f * place.scale.y;
        top = std::max(top, place.position.y + reach);
        bottom = std::min(bottom, place.position.y - reach);
    }
    if (top < bottom) {
        return;
    }
    const float padding = PANEL_PADDING * std::max(half.y / 450.0f, 0.0f);
    top = std::min(top + padding, centre.y + half.y);
    bottom = std::max(bottom - padding, centre.y - half.y);
    if (top > bottom) {
        centre.y = (top + bottom) * 0.5f;
        half.y = (top - bottom) * 0.5f;
    }
}

void SceneLooks::AddImage(const GameObject& object, glm::vec2 centre, glm::vec2 half) {
    const Image& image = *object.GetComponent<Image>();
    if (half.x <= 0.0f || half.y <= 0.0f) {
        return;
    }
    if (image.sprite == sprites::DIALOG_NORMAL || image.sprite == sprites::DIALOG_EPIC) {
        FitPanel(object, centre, half);
    }
    const SpriteLook look = LookOfSprite(image.sprite);
    const glm::vec4 color = look.color * image.color;
    const float radius = look.radius * std::min(half.x, half.y);
    // A soft shadow under buttons and panels gives them some depth.
    if (look.color.a > 0.9f && image.sprite != sprites::BAR_FILL) {
        AddShape(look.shape, centre + glm::vec2(0.0f, -8.0f), half,
                 {0.0f, 0.0f, 0.0f, 0.22f * color.a}, radius, image.fillAmount);
    }
    AddShape(look.shape, centre, half, color, radius, image.fillAmount);
    if (image.sprite == sprites::HAND) {
        // The tutorial's hand strokes on and on: idle motion, drawn at the idle pace.
        frame_.canvas.back().ambient = true;
        frame_.canvas.end()[-2].ambient = look.color.a > 0.9f;
    }
    if (image.sprite == sprites::BADGE) {
        // A badge with no number (the end of the last building's bar: nothing comes after
        // it) shows a gold star.
        for (const GameObject* child : object.Children()) {
            const Text* label = child->GetComponent<Text>();
            if (label != nullptr && child->ActiveSelf() && label->text.empty()) {
                AddShape(Shape::Star, centre, half * 0.7f, {1.0f, 0.78f, 0.18f, color.a}, 0.0f);
            }
        }
    }
    if (look.symbol != Shape::RoundedRect) {
        // The play triangle fills more of its button than the switches' and Back's symbols,
        // whose shapes keep inside half their box. An "off" switch is struck through, which
        // says so without relying on the colour.
        const float share = look.symbol == Shape::Play ? 0.6f : 1.05f;
        AddShape(look.symbol, centre, half * share, {1.0f, 1.0f, 1.0f, color.a}, 0.0f);
    }
}

void SceneLooks::AddText(const std::string& text, glm::vec2 centre, float size, glm::vec4 color,
                         glm::vec2 fit) {
    const float pixelsPerUnit = static_cast<float>(frame_.view.width) / CANVAS_WIDTH;
    CanvasItem item;
    item.shape = Shape::Label;
    item.centre = centre;
    item.color = color;
    item.label = static_cast<int>(frame_.labels.size());
    item.pixelSize = std::clamp(static_cast<int>(size * pixelsPerUnit), 6, 200);
    item.fit = fit;
    frame_.labels.push_back(text);
    frame_.canvas.push_back(item);
}

void SceneLooks::AddTitle(Runtime& runtime, glm::vec2 play) {
    // The game's name in the sky above the building, as long as Play is on the screen: it
    // leaves and comes back sideways with the button.
    const glm::vec2 at{play.x, TITLE_HEIGHT};
    const glm::vec2 room{470.0f, 110.0f};
    AddText(std::string(GAME_TITLE), at + glm::vec2(0.0f, -9.0f), TITLE_SIZE,
            {0.62f, 0.24f, 0.10f, 0.55f}, room);
    AddText(std::string(GAME_TITLE), at, TITLE_SIZE, {1.0f, 0.97f, 0.90f, 1.0f}, room);
    // Under it, the building on show, with a lock while the player has not reached it.
    if (catalogue::FindBuilding(shownBuilding_) == nullptr) {
        return;
    }
    const bool locked =
        shownBuilding_ > runtime.GetPlatform().preferences.GetInt(keys::CURRENT_BUILDING);
    const glm::vec2 pill{play.x, TITLE_HEIGHT - 150.0f};
    const glm::vec2 half{locked ? 200.0f : 170.0f, 44.0f};
    const glm::vec4 paper{1.0f, 1.0f, 1.0f, 0.92f};
    const glm::vec4 ink{0.16f, 0.18f, 0.24f, 1.0f};
    AddShape(Shape::RoundedRect, pill + glm::vec2(0.0f, -6.0f), half, {0.0f, 0.0f, 0.0f, 0.18f},
             44.0f);
    AddShape(Shape::RoundedRect, pill, half, paper, 44.0f);
    const float textShift = locked ? -26.0f : 0.0f;
    AddText("Building " + std::to_string(shownBuilding_), pill + glm::vec2(textShift, 0.0f), 50.0f,
            ink, {half.x - 60.0f, 36.0f});
    if (locked) {
        // A padlock: its shackle a hollow arch, its body with a keyhole.
        const glm::vec2 lock = pill + glm::vec2(half.x - 46.0f, 0.0f);
        AddShape(Shape::RoundedRect, lock + glm::vec2(0.0f, 10.0f), {15.0f, 20.0f}, ink, 15.0f);
        AddShape(Shape::RoundedRect, lock + glm::vec2(0.0f, 10.0f), {8.0f, 13.0f}, paper, 8.0f);
        AddShape(Shape::RoundedRect, lock + glm::vec2(0.0f, -10.0f), {21.0f, 17.0f}, ink, 5.0f);
        AddShape(Shape::Circle, lock + glm::vec2(0.0f, -8.0f), {5.0f, 5.0f}, paper, 5.0f);
    }
}

void SceneLooks::AddFloorNumber(Runtime& runtime, glm::vec2 back) {
    // The floor being played, big, in a pill beside Back.
    const int floor = runtime.GetPlatform().preferences.GetInt(keys::CURRENT_FLOOR);
    if (!catalogue::IsRegularFloor(floor)) {
        return;
    }
    const glm::vec2 at{back.x, back.y - FLOOR_BELOW_BACK};
    AddShape(Shape::RoundedRect, at + glm::vec2(0.0f, -6.0f), {78.0f, 42.0f},
             {0.0f, 0.0f, 0.0f, 0.2f}, 42.0f);
    AddShape(Shape::RoundedRect, at, {78.0f, 42.0f}, {1.0f, 1.0f, 1.0f, 0.95f}, 42.0f);
    AddText(std::to_string(floor), at, 50.0f, {0.16f, 0.18f, 0.24f, 1.0f}, {66.0f, 36.0f});
}

void SceneLooks::AddLabel(const GameObject& object, glm::vec2 centre, glm::vec2 scales) {
    const Text& label = *object.GetComponent<Text>();
    const float scale = std::min(scales.x, scales.y);
    if (label.text.empty() || scale <= 0.0f) {
        return;
    }
    const float pixelsPerUnit = static_cast<float>(frame_.view.width) / CANVAS_WIDTH;
    CanvasItem item;
    item.shape = Shape::Label;
    item.centre = centre;
    item.color = label.color;
    item.label = static_cast<int>(frame_.labels.size());
    item.pixelSize = std::clamp(static_cast<int>(label.fontSize * scale * pixelsPerUnit), 6, 200);
    item.fit = LabelRoom(object, label.size * 0.5f * scales);
    frame_.labels.push_back(label.text);
    frame_.canvas.push_back(item);
}

}  // namespace telvanor::render
