// The cleaner figure, the crane on the roof and the rope between them, as the looks draw
// them over the scene's objects.

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/game_object.h"
#include "platform/render.h"
#include "render/mesh_colors.h"
#include "render/scene_looks.h"
#include "rules/scene_names.h"

namespace telvanor::render {

namespace {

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
// ...and while the cleaner is out of view (waiting below the home screen) the rope hangs only
// a short length from the jib, with its hook.
constexpr float ROPE_IDLE_LENGTH = 1.4f;
// A rope is drawn in pieces at most this many heights of the view at the hand's distance, so
// that each piece's width suits its own distance; it is drawn up to this many such heights
// above the view's top, no farther (a jib far above a low floor is out of view).
constexpr float ROPE_PIECE_VIEWS = 0.5f;
constexpr float ROPE_ABOVE_VIEWS = 1.0f;
// The rope comes down in front of the obstacles, which stand out from the facade, to this far
// over the hand (in the figure's units), then in to the hand nearer the glass.
constexpr float ROPE_KNEE = 0.5f;

// A refused move: the body's reaction to it (a squash and tilt sideways, a stretch up, a
// squash down, each out and back in the time the rules give it) also carries him this far
// towards the wall at its height (in the figure's units), and back. The sweep's burst over
// his own window tells of the move, for this long.
constexpr float NUDGE_DISTANCE = 0.4f;
constexpr double NUDGE_SECONDS = 0.5;
// The reactions' greatest squash sideways and stretch or squash up and down, as shares of the
// body's resting scale (its z, which no reaction changes).
constexpr float SIDEWAYS_SQUASH = 0.2f;
constexpr float UPRIGHT_STRETCH = 0.1f;
// Bursts are placed on their window's centre; a figure at rest hangs exactly below it.
constexpr float AT_REST = 2e-3f;
// A burst next to his window this soon before his own belongs to a sweep that ended there.
constexpr double SWEEP_STEP_SECONDS = 0.09;

// His shadow on the facade: soft rounded oblongs of his body (boots to hat) and of his bucket,
// in the figure's units (centre, size), dark and warm.
constexpr glm::vec2 BODY_SHADOW_CENTRE{0.0f, 0.12f};
constexpr glm::vec2 BODY_SHADOW_SIZE{1.0f, 2.4f};
constexpr glm::vec2 BUCKET_SHADOW_CENTRE{0.45f, -0.35f};
constexpr glm::vec2 BUCKET_SHADOW_SIZE{0.5f, 0.5f};
constexpr glm::vec4 SHADOW_COLOR{0.20f, 0.08f, 0.14f, 0.5f};
// The shadow falls on a plane just in front of his window's face, cast as if he stood at most
// this far off it (in the figure's units), so that it stays a contact shadow.
constexpr float SHADOW_IN_FRONT = 0.02f;
constexpr float SHADOW_MAX_DEPTH = 0.22f;

}  // namespace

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
                          bool onHisRoof, glm::vec3& top) {
    if (arm == nullptr) {
        return false;
    }
    // The scene's crane parts say where along the street the crane is, how long its jib is
    // and which end its mast is at; the looks stand it on the roof below them, or on the roof
    // of the cleaner's own tower with its mast at the same end.
    const glm::mat4 armModel = arm->GetTransform().LocalToWorld();
    float centre = armModel[3].x;
    const float reach = glm::length(glm::vec3(armModel[0])) * 0.5f;
    float mastX = mast != nullptr ? mast->GetTransform().Position().x : centre + reach;
    Roof roof{};
    if (onHisRoof) {
        if (!RoofAt(hand.x, roof)) {
            return false;
        }
        const float moved = (roof.half > 0.0f ? roof.x : hand.x) - centre;
        centre += moved;
        mastX += moved;
    } else if (!RoofAt(centre, roof)) {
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

void SceneLooks::AddRope(glm::vec3 top, glm::vec3 hand, bool handInView, glm::vec4 color) {
    if (!handInView) {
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
    // A jib far above (a low floor of a tall tower): the rope is drawn out of the view's top
    // and no farther.
    const float viewHeight = 2.0f * std::abs(hand.z - cameraPosition_.z) * tanHalfFov_ *
                             static_cast<float>(frame_.drawableHeight) /
                             static_cast<float>(frame_.view.height);
    const float highest =
        std::max(hand.y, cameraPosition_.y) + viewHeight * (0.5f + ROPE_ABOVE_VIEWS);
    if (top.y > highest && top.y > knee.y) {
        top = knee + (top - knee) * ((highest - knee.y) / (top.y - knee.y));
    }
    ropePiece_ = std::max(viewHeight * ROPE_PIECE_VIEWS, 0.5f);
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
    if (length > ropePiece_ * 1.5f) {
        // A long rope in pieces, each as wide as suits its own distance.
        const int pieces = std::min(static_cast<int>(std::ceil(length / ropePiece_)), 12);
        for (int i = 0; i < pieces; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(pieces);
            const float b = static_cast<float>(i + 1) / static_cast<float>(pieces);
            AddRopeLength(from + along * a, from + along * b, color);
        }
        return;
    }
    AddRopeLength(from, to, color);
}

void SceneLooks::AddRopeLength(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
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
    if (pane != nullptr) {
        drawnAt += glm::vec3(RefusalNudge(object, *pane, origin, time) * size, 0.0f);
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
    if (pane != nullptr) {
        AddFigureShadow(base, *pane, size);
    }
    // His figure as he waits for a swipe is the screen's idle motion: a backend may draw it at
    // the idle pace, as the fans.
    auto part = [&](const glm::mat4& frame, glm::vec3 at, glm::vec3 extent, glm::vec4 color) {
        AddBox(glm::scale(glm::translate(frame, at), extent), color);
        frame_.boxes.back().ambient = true;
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

glm::vec2 SceneLooks::RefusalNudge(const GameObject& figure, const Pane& pane, glm::vec3 origin,
                                   double time) const {
    // A refused move sweeps only his own window, already clean: a burst of no sparkles there,
    // with no sweep leading up to it, while he hangs at rest below it.
    const Burst* burst = BurstAt(pane, false);
    if (burst == nullptr || time - burst->start < 0.0 || time - burst->start > NUDGE_SECONDS ||
        std::abs(origin.x - pane.centre.x) > AT_REST ||
        std::abs(origin.y + HANG_BELOW_WINDOW - pane.centre.y) > AT_REST) {
        return glm::vec2(0.0f);
    }
    for (const Burst& other : bursts_) {
        const bool elsewhere = std::abs(other.at.x - burst->at.x) > AT_REST ||
                               std::abs(other.at.y - burst->at.y) > AT_REST;
        const double gap = burst->start - other.start;
        if (elsewhere && gap >= 0.0 && gap <= SWEEP_STEP_SECONDS) {
            return glm::vec2(0.0f);
        }
    }
    // The way and the moment from the body's reaction (the figure's parent, or the figure).
    const GameObject* body = figure.Parent() != nullptr ? figure.Parent() : &figure;
    const glm::vec3 scale = body->GetTransform().LocalScale();
    if (scale.z <= 0.0f) {
        return glm::vec2(0.0f);
    }
    const float sideways =
        std::clamp((scale.z - scale.x) / (scale.z * SIDEWAYS_SQUASH), 0.0f, 1.0f);
    const float upright =
        std::clamp((scale.y - scale.z) / (scale.z * UPRIGHT_STRETCH), -1.0f, 1.0f);
    if (sideways >= std::abs(upright)) {
        // Tilted about z one way sliding left (a positive angle), the other way sliding right.
        float tilt = std::fmod(body->GetTransform().LocalEulerAngles().z, 360.0f);
        tilt = tilt > 180.0f ? tilt - 360.0f : (tilt < -180.0f ? tilt + 360.0f : tilt);
        return {tilt > 0.0f ? -sideways * NUDGE_DISTANCE : sideways * NUDGE_DISTANCE, 0.0f};
    }
    return {0.0f, upright * NUDGE_DISTANCE};
}

void SceneLooks::AddFigureShadow(const glm::mat4& base, const Pane& pane, float size) {
    // Each oval is laid on a plane just in front of his window, moved from under him away
    // from the sun by as far as he stands off that plane.
    const float plane = pane.front - SHADOW_IN_FRONT;
    const glm::vec3 sun = glm::normalize(SUN_TOWARDS);
    auto oval = [&](glm::vec2 centre, glm::vec2 extent) {
        const glm::vec3 at(base * glm::vec4(centre, 0.0f, 1.0f));
        const float depth = std::clamp(plane - at.z, 0.0f, SHADOW_MAX_DEPTH * size);
        const glm::vec2 cast = glm::vec2(sun) * (depth / -sun.z) * -1.0f;
        glm::mat4 model(1.0f);
        model[0] = glm::vec4(glm::vec2(base[0]) * extent.x, 0.0f, 0.0f);
        model[1] = glm::vec4(glm::vec2(base[1]) * extent.y, 0.0f, 0.0f);
        model[2] = glm::vec4(0.0f, 0.0f, SHADOW_IN_FRONT * 0.5f, 0.0f);
        model[3] = glm::vec4(glm::vec2(at) + cast, plane, 1.0f);
        Box shadow{model, SHADOW_COLOR, Surface::Shadow};
        shadow.ambient = true;
        frame_.boxes.push_back(shadow);
    };
    oval(BODY_SHADOW_CENTRE, BODY_SHADOW_SIZE);
    oval(BUCKET_SHADOW_CENTRE, BUCKET_SHADOW_SIZE);
}

}  // namespace telvanor::render
