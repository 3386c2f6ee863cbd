// The focus ring of the keyboard and the controller (platform/ui.h's ButtonFocus): a frame
// around the focused button, light over a dark edge so that it shows on the sky, the facade
// and the buttons' own colours alike.

#include <algorithm>
#include <array>
#include <utility>

#include "platform/game_object.h"
#include "platform/ui.h"
#include "render/scene_looks.h"

namespace telvanor::render {

namespace {

constexpr float GAP = 8.0f;    // canvas units between the button's edge and the ring
constexpr float WIDTH = 9.0f;  // the ring's light band
constexpr float EDGE = 4.0f;   // the dark edge on each side of it
constexpr glm::vec4 LIGHT{1.0f, 0.86f, 0.2f, 1.0f};
constexpr glm::vec4 DARK{0.08f, 0.09f, 0.16f, 0.85f};

}  // namespace

void SceneLooks::AddFocusRing() {
    if (focus_ == nullptr || !focus_->ActiveInHierarchy()) {
        return;
    }
    const Button* button = focus_->GetComponent<Button>();
    if (button == nullptr) {
        return;
    }
    const CanvasPlacement place = PlaceOnCanvas(*focus_);
    const glm::vec2 inner = button->size * glm::abs(place.scale) * 0.5f + GAP;
    // Four bars, the dark ones first and wider, the light ones over them.
    for (const auto& [grow, color] : {std::pair{EDGE, DARK}, std::pair{0.0f, LIGHT}}) {
        const float half = WIDTH * 0.5f + grow;
        const glm::vec2 outer = inner + WIDTH * 0.5f;
        const std::array<std::pair<glm::vec2, glm::vec2>, 4> bars = {{
            {{0.0f, outer.y}, {outer.x + half, half}},
            {{0.0f, -outer.y}, {outer.x + half, half}},
            {{outer.x, 0.0f}, {half, outer.y + half}},
            {{-outer.x, 0.0f}, {half, outer.y + half}},
        }};
        for (const auto& [at, size] : bars) {
            AddShape(Shape::RoundedRect, place.position + at, size, color, half);
        }
    }
}

}  // namespace telvanor::render
