#include "render/scene_looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "render/mesh_colors.h"
#include "rules/scene_names.h"

namespace telvanor::render {

namespace {

static_assert(CANVAS_UNITS_WIDE == CANVAS_WIDTH);

// Farther than this to the side of the camera, nothing shows in the view.
constexpr float CULL_DISTANCE = 70.0f;
constexpr glm::vec4 SKY{0.56f, 0.78f, 0.96f, 1.0f};
// How far a tower is drawn on below its lowest floor (world units).
constexpr float TOWER_FOOT = 400.0f;

// Which surface a material's name asks for: the clean glass, one of the seven dirt looks, or
// a plain one.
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

}  // namespace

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
        pixelsPerUnitAtOne_ =
            static_cast<float>(v.height) / (2.0f * std::tan(glm::radians(fov) * 0.5f));
        tanHalfFov_ = std::tan(glm::radians(fov) * 0.5f);
        cameraPosition_ = camera->GetTransform().Position();
    }
    // The canvas first: whether a dialog shows decides whether the cleaner is drawn.
    dialogShown_ = false;
    frame_.hasCanvas = canvas != nullptr && canvas->ActiveInHierarchy();
    if (frame_.hasCanvas) {
        AddCanvas(*canvas, time);
    }
    if (camera != nullptr) {
        AddMeshes(runtime);
        AddSparkles(time);
    }
    return frame_;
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
        } else if (mesh == meshes::WINDOW) {
            const float shine = material != nullptr && material->HasFloat("_ShineLocation")
                                    ? material->GetFloat("_ShineLocation")
                                    : -1.0f;
            const float width = material != nullptr ? material->GetFloat("_ShineWidth") : 0.0f;
            frame_.boxes.push_back({model, color, SurfaceOf(material), shine, width});
            panes_.push_back({glm::vec3(model[3]), glm::vec2(glm::length(glm::vec3(model[0])),
                                                             glm::length(glm::vec3(model[1]))) *
                                                       0.5f});
        } else {
            if (mesh == meshes::TOWER) {
                color = glm::vec4(glm::vec3(color) * 0.78f, color.a);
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

void SceneLooks::AddSparkles(double time) {
    for (const GameObject* object : drawn_) {
        const ParticleSystem* system = object->GetComponent<ParticleSystem>();
        if (system == nullptr || !system->IsPlaying()) {
            continue;
        }
        const float age = static_cast<float>(time - system->PlayStartTime());
        const float lifetime = std::max(system->lifetime, 0.01f);
        if (age < 0.0f || age > lifetime) {
            continue;
        }
        // Sparkles fly out in the facade's plane, slowing down, and shrink away.
        const glm::vec3 origin = object->GetTransform().Position();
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

void SceneLooks::AddCanvas(const GameObject& canvas, double time) {
    for (const GameObject* object : Scene::ActiveDescendants(canvas)) {
        const CanvasPlacement place = PlaceOnCanvas(*object);
        if (object->GetComponent<ParticleSystem>() != nullptr) {
            AddConfetti(*object, place.position, time);
        }
        if (const Image* image = object->GetComponent<Image>()) {
            if (image->sprite == sprites::DIALOG_NORMAL || image->sprite == sprites::DIALOG_EPIC) {
                dialogShown_ = true;
            }
            AddImage(*object, place.position, image->size * 0.5f * place.scale);
        }
        if (object->GetComponent<Text>() != nullptr) {
            AddLabel(*object, place.position, place.scale);
        }
    }
}

void SceneLooks::AddImage(const GameObject& object, glm::vec2 centre, glm::vec2 half) {
    const Image& image = *object.GetComponent<Image>();
    if (half.x <= 0.0f || half.y <= 0.0f) {
        return;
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
