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
#include "rules/scene_names.h"

namespace telvanor::render {

namespace {

static_assert(CANVAS_UNITS_WIDE == CANVAS_WIDTH);

// Farther than this to the side of the camera, nothing shows in the view.
constexpr float CULL_DISTANCE = 70.0f;
constexpr glm::vec4 SKY{0.56f, 0.78f, 0.96f, 1.0f};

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

// The figure is modelled for windows this far apart (world units); on a floor whose windows
// stand closer it is drawn smaller, so that he always covers the same share of his window.
constexpr float FIGURE_SPACING = 2.0f;
// The figure's object hangs this far below the centre of his window (the scene's resting
// place for him, where his contact sphere reaches the glass)...
constexpr float HANG_BELOW_WINDOW = 1.25f;
// ...and the figure's origin is drawn this far below that centre, in the figure's units: his
// body covers the window's lower part, his hands and squeegee its glass.
constexpr float FIGURE_BELOW_CENTRE = 0.35f;
// He is drawn this much nearer the glass than his object hangs, so that he reads as on the
// window and not beside it when the camera sees the window from the side.
constexpr float FIGURE_TOWARDS_GLASS = 0.65f;
// A window's glass is this share of the spacing of its floor's windows (the scene's window
// boxes).
constexpr float GLASS_SHARE = 0.8f;

// The crane on the roof: its jib runs along the facade this high above the roof and this far
// out in front of the tower's face, over the cleaner's rope; its posts stand this far in from
// the roof's front edge and sides.
constexpr float JIB_RISE = 1.8f;
constexpr float JIB_OUT = 1.6f;
constexpr float JIB_THICKNESS = 0.32f;
constexpr float POST_IN = 0.8f;
constexpr float POST_THICKNESS = 0.3f;
constexpr glm::vec4 TROLLEY_COLOR{0.30f, 0.32f, 0.36f, 1.0f};
constexpr glm::vec4 WEIGHT_COLOR{0.55f, 0.56f, 0.58f, 1.0f};
// A rope this wide on screen, whatever its distance...
constexpr float ROPE_PIXELS = 2.5f;
constexpr float ROPE_MIN_WIDTH = 0.03f;  // world units
// ...and a rope longer than this (the cleaner waiting far below, off the home screen) hangs
// only a short length from the jib, with its hook.
constexpr float ROPE_REACH = 60.0f;
constexpr float ROPE_IDLE_LENGTH = 1.4f;
// The rope comes down in front of the obstacles, which stand out from the facade, to this far
// over the hand (in the figure's units), then in to the hand nearer the glass.
constexpr float ROPE_KNEE = 0.5f;

// How a sprite is drawn: its colour, corner radius as a share of the shorter half side, shape
// and a white symbol drawn on it (RoundedRect for none).
struct SpriteLook {
    glm::vec4 color;
    float radius;
    Shape shape;
    Shape symbol;
};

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

PixelRect ViewIn(int drawableWidth, int drawableHeight) {
    int w = drawableWidth;
    int h = w * 16 / 9;
    if (h > drawableHeight) {
        h = drawableHeight;
        w = h * 9 / 16;
    }
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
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
        cameraPosition_ = camera->GetTransform().Position();
        AddMeshes(runtime);
        AddSparkles(time);
    }
    frame_.hasCanvas = canvas != nullptr && canvas->ActiveInHierarchy();
    if (frame_.hasCanvas) {
        AddCanvas(*canvas, time);
    }
    return frame_;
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
            }
            AddBox(model, color);
        }
    }
    glm::vec3 top(0.0f);
    if (figure == nullptr) {
        AddCrane(arm, mast, arm != nullptr ? arm->GetTransform().Position() : glm::vec3(0.0f), top);
        return;
    }
    const glm::vec3 hand = AddCleaner(*figure, figure->GetTransform().LocalToWorld(), time);
    const bool crane = AddCrane(arm, mast, hand, top);
    if (rope != nullptr) {
        if (!crane) {
            // No crane to hang from (the epic floors have none): the rope goes straight up to
            // where the scene's crane hook is, out of view.
            top = hand + glm::vec3(0.0f, rope->GetTransform().LocalScale().y, 0.0f);
        }
        const MeshRenderer* renderer = rope->GetComponent<MeshRenderer>();
        const Material* material = renderer->CurrentMaterial();
        AddRope(top, hand, material != nullptr ? material->Color() : DefaultColor(meshes::ROPE));
    }
    if (!cleanerProbe_.empty()) {
        cleanerProbe_.back().hand = PixelOf(hand);
        cleanerProbe_.back().ropeTop = PixelOf(top);
        cleanerProbe_.back().crane = crane;
    }
}

bool SceneLooks::RoofAt(float x, Roof& roof) const {
    const Roof* left = nullptr;
    const Roof* right = nullptr;
    for (const Roof& r : roofs_) {
        if (std::abs(x - r.x) <= r.half) {
            roof = r;
            return true;
        }
        if (r.x < x && (left == nullptr || r.x > left->x)) {
            left = &r;
        }
        if (r.x > x && (right == nullptr || r.x < right->x)) {
            right = &r;
        }
    }
    if (left == nullptr && right == nullptr) {
        return false;
    }
    if (left == nullptr || right == nullptr) {
        roof = left != nullptr ? *left : *right;
        return true;
    }
    // Between two towers (the crane flying from one to the next): the roof's height and face
    // blended, so that the crane glides.
    const float from = left->x + left->half;
    const float to = right->x - right->half;
    const float t = to > from ? std::clamp((x - from) / (to - from), 0.0f, 1.0f) : 0.5f;
    roof = {x, 0.0f, left->y + (right->y - left->y) * t,
            left->front + (right->front - left->front) * t};
    return true;
}

bool SceneLooks::AddCrane(const GameObject* arm, const GameObject* mast, glm::vec3 hand,
                          glm::vec3& top) {
    if (arm == nullptr) {
        return false;
    }
    // The scene's crane parts say where along the street the crane is, how long its jib is
    // and which end its mast is at; the looks stand it on the roof below them.
    const glm::mat4 armModel = arm->GetTransform().LocalToWorld();
    const float centre = armModel[3].x;
    const float reach = glm::length(glm::vec3(armModel[0])) * 0.5f;
    Roof roof{};
    if (!RoofAt(centre, roof)) {
        return false;
    }
    const glm::vec4 yellow = DefaultColor(meshes::CRANE_ARM);
    const float jibY = roof.y + JIB_RISE;
    const float jibZ = roof.front - JIB_OUT;
    auto box = [this](glm::vec3 at, glm::vec3 size, glm::vec4 color) {
        AddBox(glm::scale(glm::translate(glm::mat4(1.0f), at), size), color);
    };
    // The trolley runs along the jib above the cleaner's hand, and the jib reaches over every
    // window he can hang on (the widest floors are wider than the scene's arm).
    const float trolleyX = OnSightLine(hand, jibZ).x;
    const float left = std::min(centre - reach, trolleyX - 0.5f);
    const float right = std::max(centre + reach, trolleyX + 0.5f);
    box({(left + right) * 0.5f, jibY, jibZ}, {right - left, JIB_THICKNESS, JIB_THICKNESS}, yellow);
    // Posts on the roof at both ends of the jib (the mast's end carrying the counterweight),
    // each with a beam out over the roof's edge to the jib.
    const float postZ = roof.front + POST_IN;
    const float mastX = mast != nullptr ? mast->GetTransform().Position().x : centre + reach;
    for (const float end : {centre - reach, centre + reach}) {
        float x = end;
        if (roof.half > POST_IN) {
            x = std::clamp(x, roof.x - roof.half + POST_IN, roof.x + roof.half - POST_IN);
        }
        const float height = JIB_RISE + JIB_THICKNESS * 0.5f;
        box({x, roof.y + height * 0.5f, postZ}, {POST_THICKNESS, height, POST_THICKNESS}, yellow);
        box({x, jibY, (postZ + jibZ) * 0.5f},
            {POST_THICKNESS * 0.85f, POST_THICKNESS * 0.85f, postZ - jibZ}, yellow);
        const bool mastEnd = std::abs(end - mastX) < reach;
        if (mast != nullptr && mastEnd) {
            box({x, roof.y + 0.3f, postZ + 0.9f}, {1.0f, 0.6f, 1.0f}, WEIGHT_COLOR);
        }
    }
    box({trolleyX, jibY - JIB_THICKNESS * 0.5f - 0.12f, jibZ}, {0.55f, 0.24f, 0.5f}, TROLLEY_COLOR);
    top = {trolleyX, jibY - JIB_THICKNESS * 0.5f - 0.24f, jibZ};
    return true;
}

void SceneLooks::AddRope(glm::vec3 top, glm::vec3 hand, glm::vec4 color) {
    if (glm::distance(top, hand) > ROPE_REACH) {
        const glm::vec3 hook = top - glm::vec3(0.0f, ROPE_IDLE_LENGTH, 0.0f);
        AddRopePiece(top, hook, color);
        AddBox(glm::scale(glm::translate(glm::mat4(1.0f), hook), glm::vec3(0.22f, 0.3f, 0.22f)),
               TROLLEY_COLOR);
        return;
    }
    // Down in front of the obstacles above him to just over his hand, then in to the hand,
    // all of it seen straight above the hand.
    const glm::vec3 knee =
        OnSightLine(hand + glm::vec3(0.0f, ROPE_KNEE * figureSize_, 0.0f), std::min(top.z, hand.z));
    if (knee.y < top.y) {
        AddRopePiece(top, knee, color);
        AddRopePiece(knee, hand, color);
    } else {
        AddRopePiece(top, hand, color);
    }
}

glm::vec3 SceneLooks::OnSightLine(glm::vec3 point, float z) const {
    const float share = (z - cameraPosition_.z) / (point.z - cameraPosition_.z);
    if (!std::isfinite(share) || share <= 0.0f) {
        return {point.x, point.y, z};
    }
    return cameraPosition_ + (point - cameraPosition_) * share;
}

void SceneLooks::AddRopePiece(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    if (length < 1e-4f) {
        return;
    }
    const glm::vec3 middle = (from + to) * 0.5f;
    // As wide as a few pixels at its distance, never thinner than a real rope.
    const float distance = std::max(glm::distance(middle, cameraPosition_), 0.5f);
    const float width = std::max(ROPE_PIXELS * distance / pixelsPerUnitAtOne_, ROPE_MIN_WIDTH);
    // The unit cube's y axis turned onto the rope.
    const glm::vec3 y = along / length;
    const glm::vec3 x =
        glm::normalize(std::abs(y.z) < 0.9f ? glm::cross(y, glm::vec3(0.0f, 0.0f, 1.0f))
                                            : glm::cross(y, glm::vec3(1.0f, 0.0f, 0.0f)));
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 model(1.0f);
    model[0] = glm::vec4(x * width, 0.0f);
    model[1] = glm::vec4(y * (length + width * 0.5f), 0.0f);  // the pieces overlap at the knee
    model[2] = glm::vec4(z * width, 0.0f);
    model[3] = glm::vec4(middle, 1.0f);
    AddBox(model, color);
}

glm::vec3 SceneLooks::AddCleaner(const GameObject& object, const glm::mat4& model, double time) {
    // The pose comes from the animation state of the figure's nearest animated ancestor.
    std::string state;
    double since = 0.0;
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        if (const AnimationPlayer* player = o->GetComponent<AnimationPlayer>()) {
            state = player->CurrentState();
            since = time - player->StateStartTime();
            break;
        }
    }
    // Arms in degrees from hanging down, raised outwards (past 180, over the head): the left
    // holds the rope, the right the squeegee.
    float leftArm = 170.0f;
    float rightArm = 30.0f;
    float lift = 0.0f;
    if (state == clips::WORK) {
        // Wiping the glass above his head from its side to its middle.
        rightArm = 172.0f + 28.0f * static_cast<float>(std::sin(since * 14.0));
    } else if (state == clips::CELEBRATION) {
        leftArm = 150.0f + 20.0f * static_cast<float>(std::sin(since * 10.0));
        rightArm = 150.0f - 20.0f * static_cast<float>(std::sin(since * 10.0));
        lift = 0.08f * static_cast<float>(std::abs(std::sin(since * 8.0)));
    }

    // The window he hangs from: the nearest to where his contact reaches; its size sets his.
    const glm::vec3 origin(model[3]);
    const glm::vec3 reachPoint = origin + glm::vec3(0.0f, HANG_BELOW_WINDOW, 0.0f);
    const Pane* pane = nullptr;
    float nearest = 0.0f;
    for (const Pane& p : panes_) {
        const glm::vec2 d(p.centre.x - reachPoint.x, p.centre.y - reachPoint.y);
        if (pane == nullptr || glm::dot(d, d) < nearest) {
            pane = &p;
            nearest = glm::dot(d, d);
        }
    }
    const float size = pane != nullptr ? pane->half.y * 2.0f / GLASS_SHARE / FIGURE_SPACING : 1.0f;
    figureSize_ = size;
    // Up to his window and sized to it, the scene's pose, stretch and tilt kept about his
    // own origin. He is drawn nearer the glass than his object hangs, and moved along the line
    // of sight so that the camera sees him where he would be on the glass: over his window
    // even when it is seen from the side, above or below.
    glm::vec3 drawnAt =
        origin + glm::vec3(0.0f, HANG_BELOW_WINDOW - FIGURE_BELOW_CENTRE * size, 0.0f);
    if (pane != nullptr) {
        drawnAt =
            OnSightLine({drawnAt.x, drawnAt.y, pane->centre.z}, origin.z + FIGURE_TOWARDS_GLASS);
    }
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), drawnAt) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(size)) *
                             glm::translate(glm::mat4(1.0f), -origin) * model;
    if (pane != nullptr) {
        const glm::vec2 corner = PixelOf(pane->centre + glm::vec3(pane->half, 0.0f));
        const glm::vec2 centre = PixelOf(pane->centre);
        cleanerProbe_.push_back({centre, glm::abs(corner - centre), {}, {}, false});
    }

    const glm::mat4 base = glm::translate(placed, glm::vec3(0.0f, lift, 0.0f));
    auto part = [&](const glm::mat4& frame, glm::vec3 at, glm::vec3 extent, glm::vec4 color) {
        AddBox(glm::scale(glm::translate(frame, at), extent), color);
    };
    const glm::vec4 overall{0.15f, 0.40f, 0.80f, 1.0f};
    const glm::vec4 skin{1.0f, 0.80f, 0.65f, 1.0f};
    const glm::vec4 boots{0.2f, 0.2f, 0.25f, 1.0f};
    part(base, {0.0f, 0.05f, 0.0f}, {0.62f, 0.8f, 0.38f}, overall);
    part(base, {0.0f, 0.72f, 0.0f}, {0.42f, 0.42f, 0.42f}, skin);
    part(base, {0.0f, 0.97f, 0.0f}, {0.48f, 0.14f, 0.48f}, {1.0f, 0.82f, 0.1f, 1.0f});
    part(base, {-0.16f, -0.57f, 0.0f}, {0.2f, 0.45f, 0.25f}, boots);
    part(base, {0.16f, -0.57f, 0.0f}, {0.2f, 0.45f, 0.25f}, boots);
    part(base, {0.45f, -0.35f, 0.0f}, {0.3f, 0.3f, 0.3f}, {0.85f, 0.2f, 0.2f, 1.0f});
    glm::vec3 ropeHand(0.0f);
    for (int side = -1; side <= 1; side += 2) {
        const float angle = glm::radians(side < 0 ? leftArm : rightArm) * static_cast<float>(side);
        glm::mat4 arm =
            glm::translate(base, glm::vec3(0.4f * static_cast<float>(side), 0.38f, 0.0f));
        arm = glm::rotate(arm, angle, glm::vec3(0.0f, 0.0f, 1.0f));
        part(arm, {0.0f, -0.3f, 0.0f}, {0.16f, 0.6f, 0.18f}, skin);
        if (side < 0) {
            ropeHand = glm::vec3(arm * glm::vec4(0.0f, -0.6f, 0.0f, 1.0f));
        } else {
            // The squeegee: a short handle on from the hand and the blade across it.
            part(arm, {0.0f, -0.7f, 0.0f}, {0.07f, 0.22f, 0.07f}, {0.35f, 0.35f, 0.38f, 1.0f});
            part(arm, {0.0f, -0.82f, 0.0f}, {0.5f, 0.07f, 0.12f}, {0.12f, 0.12f, 0.14f, 1.0f});
        }
    }
    return ropeHand;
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
            AddImage(*object, place.position, image->size * 0.5f * place.scale);
        }
        if (object->GetComponent<Text>() != nullptr) {
            AddLabel(*object, place.position, std::min(place.scale.x, place.scale.y));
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
    if (look.symbol != Shape::RoundedRect) {
        // The play triangle fills more of its button than the switches' and Back's symbols,
        // whose shapes keep inside half their box. An "off" switch is struck through, which
        // says so without relying on the colour.
        const float share = look.symbol == Shape::Play ? 0.6f : 1.05f;
        AddShape(look.symbol, centre, half * share, {1.0f, 1.0f, 1.0f, color.a}, 0.0f);
    }
}

void SceneLooks::AddLabel(const GameObject& object, glm::vec2 centre, float scale) {
    const Text& label = *object.GetComponent<Text>();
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
    frame_.labels.push_back(label.text);
    frame_.canvas.push_back(item);
}

}  // namespace telvanor::render
