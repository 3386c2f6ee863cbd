#include "platform/ui.h"

#include <cmath>

#include "platform/game_object.h"

namespace telvanor {

CanvasPlacement PlaceOnCanvas(const GameObject& object) {
    // Walk up to the canvas, composing each parent's translation and scale. UI elements are
    // not turned, so rotation is left out.
    glm::vec2 position(0.0f);
    glm::vec2 scale(1.0f);
    for (const GameObject* o = &object; o != nullptr && o->GetComponent<Canvas>() == nullptr;
         o = o->Parent()) {
        const Transform& t = o->GetTransform();
        position = glm::vec2(t.LocalPosition()) + position * glm::vec2(t.LocalScale());
        scale *= glm::vec2(t.LocalScale());
    }
    return {position, scale};
}

bool CanvasRectContains(const GameObject& object, glm::vec2 size, glm::vec2 canvasPoint) {
    const CanvasPlacement placement = PlaceOnCanvas(object);
    const glm::vec2 half = size * glm::abs(placement.scale) * 0.5f;
    const glm::vec2 d = glm::abs(canvasPoint - placement.position);
    return d.x <= half.x && d.y <= half.y;
}

}  // namespace telvanor
