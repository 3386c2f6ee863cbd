#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene.h"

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

Button* ButtonAt(const GameObject& canvas, glm::vec2 canvasPoint) {
    std::vector<GameObject*> objects = Scene::ActiveDescendants(canvas);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Button* button = (*it)->GetComponent<Button>();
        if (button != nullptr && button->interactable &&
            CanvasRectContains(**it, button->size, canvasPoint)) {
            return button;
        }
    }
    return nullptr;
}

glm::vec2 ScreenToCanvas(glm::vec2 screenPoint, int screenWidth) {
    const float scale = CANVAS_WIDTH / static_cast<float>(std::max(screenWidth, 1));
    return {screenPoint.x * scale - CANVAS_WIDTH * 0.5f,
            screenPoint.y * scale - CANVAS_HEIGHT * 0.5f};
}

}  // namespace telvanor
