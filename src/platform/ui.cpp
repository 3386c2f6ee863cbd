/*
 * Works out where interface elements stand on the canvas and turns touches and named or focused
 * presses into button clicks. PlaceOnCanvas gathers an element's position from its parents and the
 * edges held in the Canvas, and the tap tests build on it. Touches pass through ScreenToCanvas and
 * ButtonObjectAt, while ButtonFocus and PressTappable ask IsTappable. Both ways end in
 * Button::Click, which runs the handler at once, so later checks see what it changed. ButtonTaps
 * keeps its unfinished presses from frame to frame.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace telvanor {

// Both axes use the scale of the view's width, so canvas units stay square. A 540 x 960 view at
// (0, 120) in a 540 x 1200 area has 2 units to a pixel and its centre at y 600, so top and bottom
// are 1200 while left and right are 540. A width below 1 counts as 1 to avoid dividing by zero.
CanvasEdges CanvasEdgesAround(int viewX, int viewY, int viewWidth, int viewHeight,
                              int drawableWidth, int drawableHeight, const SafeInsets& safe) {
    const float perPixel = CANVAS_WIDTH / static_cast<float>(std::max(viewWidth, 1));
    const float centreX = static_cast<float>(viewX) + static_cast<float>(viewWidth) * 0.5f;
    const float centreY = static_cast<float>(viewY) + static_cast<float>(viewHeight) * 0.5f;
    return {(centreX - safe.left) * perPixel,
            (static_cast<float>(drawableWidth) - safe.right - centreX) * perPixel,
            (centreY - safe.top) * perPixel,
            (static_cast<float>(drawableHeight) - safe.bottom - centreY) * perPixel};
}

// The edges of a plain 9:16 screen give no offset. With a top edge of 1200 a Top element moves up
// by 1200 - 960 = 240; a bottom edge of 1200 moves a Bottom element down by 240, hence the swapped
// signs.
glm::vec2 EdgeAnchor::Offset(const CanvasEdges& edges) const {
    glm::vec2 offset(0.0f);
    if (horizontal == Horizontal::Left) {
        offset.x = CANVAS_WIDTH * 0.5f - edges.left;
    } else if (horizontal == Horizontal::Right) {
        offset.x = edges.right - CANVAS_WIDTH * 0.5f;
    }
    if (vertical == Vertical::Top) {
        offset.y = edges.top - CANVAS_HEIGHT * 0.5f;
    } else if (vertical == Vertical::Bottom) {
        offset.y = CANVAS_HEIGHT * 0.5f - edges.bottom;
    }
    return offset;
}

CanvasPlacement PlaceOnCanvas(const GameObject& object) {
    // Walk up to the canvas, composing each parent's translation and scale. UI elements are
    // not turned, so rotation is left out. An element that keeps to the screen's edges moves
    // with them (anchored elements are the canvas's children: nothing above them scales).
    glm::vec2 position(0.0f);
    glm::vec2 scale(1.0f);
    const EdgeAnchor* anchor = nullptr;
    const GameObject* o = &object;
    for (; o != nullptr && o->GetComponent<Canvas>() == nullptr; o = o->Parent()) {
        const Transform& t = o->GetTransform();
        // The position so far is scaled by this object before its translation is added: a child at
        // x 10 under a parent at x 100 with scale 2 ends at 100 + 10 * 2 = 120.
        position = glm::vec2(t.LocalPosition()) + position * glm::vec2(t.LocalScale());
        scale *= glm::vec2(t.LocalScale());
        if (const EdgeAnchor* a = o->GetComponent<EdgeAnchor>()) {
            // An anchor further out replaces one found below it, so at most one offset is applied.
            anchor = a;
        }
    }
    if (anchor != nullptr && o != nullptr) {
        position += anchor->Offset(o->GetComponent<Canvas>()->edges);
    }
    return {position, scale};
}

const Canvas* CanvasOf(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        if (const Canvas* canvas = o->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

bool CanvasRectContains(const GameObject& object, glm::vec2 size, glm::vec2 canvasPoint) {
    const CanvasPlacement placement = PlaceOnCanvas(object);
    // A mirrored element has a negative scale; without abs its half size would be negative and no
    // point could lie inside.
    const glm::vec2 half = size * glm::abs(placement.scale) * 0.5f;
    const glm::vec2 d = glm::abs(canvasPoint - placement.position);
    return d.x <= half.x && d.y <= half.y;
}

bool IsTappable(const GameObject& object) {
    if (!object.ActiveInHierarchy()) {
        return false;
    }
    const glm::vec2 at = PlaceOnCanvas(object).position;
    const Canvas* canvas = CanvasOf(object);
    const CanvasEdges edges = canvas != nullptr ? canvas->edges : CanvasEdges{};
    // The edges are distances from the centre, so left and bottom are negated to become
    // coordinates.
    if (at.x < -edges.left || at.x > edges.right || at.y < -edges.bottom || at.y > edges.top) {
        return false;  // off the screen, sliding in or out
    }
    const Button* button = object.GetComponent<Button>();
    return button != nullptr && button->interactable;
}

bool PressTappable(const std::map<std::string, GameObject*>& buttons,
                   std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        auto it = buttons.find(std::string(name));
        if (it != buttons.end() && IsTappable(*it->second)) {
            // IsTappable has already found the Button, so the pointer is not null here. Names are
            // tried in the caller's order, and one press ends the search.
            it->second->GetComponent<Button>()->Click();
            return true;
        }
    }
    return false;
}

std::vector<GameObject*> ButtonFocus::Tappable() const {
    std::vector<GameObject*> out;
    for (const auto& [name, object] : buttons_) {
        if (IsTappable(*object)) {
            out.push_back(object);
        }
    }
    // Reading order: rows from the top (canvas y grows upwards), then from the left.
    std::sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
        const glm::vec2 pa = PlaceOnCanvas(*a).position;
        const glm::vec2 pb = PlaceOnCanvas(*b).position;
        if (std::abs(pa.y - pb.y) > 1.0f) {
            return pa.y > pb.y;
        }
        return pa.x < pb.x;
    });
    return out;
}

// The ring is remembered by Name(), but Focused looks it up among the map's keys, so each key must
// equal its object's name.
bool ButtonFocus::Move(int step, AtTheEnd atTheEnd) {
    const std::vector<GameObject*> tappable = Tappable();
    if (tappable.empty()) {
        focused_.clear();
        return false;
    }
    const auto at = std::find_if(tappable.begin(), tappable.end(),
                                 [this](const GameObject* o) { return o->Name() == focused_; });
    const int count = static_cast<int>(tappable.size());
    int index = 0;
    // The ring is hidden or its button has dropped out of the list, so the move starts from an end
    // and atTheEnd is not consulted.
    if (at == tappable.end()) {
        index = step >= 0 ? 0 : count - 1;
    } else {
        index = static_cast<int>(at - tappable.begin()) + step;
        if ((index < 0 || index >= count) && atTheEnd == AtTheEnd::Leave) {
            focused_.clear();
            return false;
        }
        // In C++ the remainder keeps the dividend's sign, so count is added before the second one:
        // with 3 buttons, index -1 becomes 2 and index 3 becomes 0.
        index = (index % count + count) % count;
    }
    focused_ = tappable[static_cast<std::size_t>(index)]->Name();
    return true;
}

// Tappability is checked on each call. The name is kept when the check fails, so the ring comes
// back if the button becomes tappable again before a Move or Hide.
const GameObject* ButtonFocus::Focused() const {
    if (focused_.empty()) {
        return nullptr;
    }
    auto it = buttons_.find(focused_);
    return it != buttons_.end() && IsTappable(*it->second) ? it->second : nullptr;
}

bool ButtonFocus::Press() {
    if (Focused() == nullptr) {
        return false;
    }
    // Focused has just found this key, so at() does not throw; the map is read again because
    // Focused returns a const pointer.
    buttons_.at(focused_)->GetComponent<Button>()->Click();
    return true;
}

GameObject* ButtonObjectAt(const GameObject& canvas, glm::vec2 canvasPoint) {
    const std::vector<GameObject*> objects = Scene::ActiveDescendants(canvas);
    // A button that is not interactable is passed over, so it does not shield one beneath it.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const Button* button = (*it)->GetComponent<Button>();
        if (button != nullptr && button->interactable &&
            CanvasRectContains(**it, button->size, canvasPoint)) {
            return *it;
        }
    }
    return nullptr;
}

// On a 540 x 1200 screen the scale is 2: pixel (270, 600) lands on (0, 0), and y 1200 lands on
// 1200, which agrees with the top edge from CanvasEdgesAround.
glm::vec2 ScreenToCanvas(glm::vec2 pixels, int screenWidth, int screenHeight) {
    const float scale = CANVAS_WIDTH / static_cast<float>(std::max(screenWidth, 1));
    return {pixels.x * scale - CANVAS_WIDTH * 0.5f,
            pixels.y * scale - static_cast<float>(screenHeight) * scale * 0.5f};
}

namespace {

const GameObject* FindCanvas(const Scene& scene) {
    for (const GameObject* root : scene.Roots()) {
        if (root->ActiveInHierarchy() && root->GetComponent<Canvas>() != nullptr) {
            return root;
        }
    }
    return nullptr;
}

}  // namespace

void ButtonTaps::Update(const Scene& scene, const Input& input) {
    const std::span<const Touch> touches = input.Touches();
    if (touches.empty()) {
        presses_.clear();  // every finger is up: nothing can finish a tap
        return;
    }
    const GameObject* canvas = nullptr;
    auto buttonAt = [&](glm::vec2 pixels) -> GameObject* {
        if (canvas == nullptr) {
            canvas = FindCanvas(scene);
        }
        if (canvas == nullptr) {
            return nullptr;
        }
        return ButtonObjectAt(*canvas,
                              ScreenToCanvas(pixels, input.ScreenWidth(), input.ScreenHeight()));
    };
    const float width = static_cast<float>(std::max(input.ScreenWidth(), 1));
    for (const Touch& touch : touches) {
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.fingerId == touch.fingerId; });
        switch (touch.phase) {
            case TouchPhase::Began:
                // A finger id that begins again while its earlier press is still held starts over,
                // so each finger has at most one press.
                if (press != presses_.end()) {
                    presses_.erase(press);
                }
                if (const GameObject* button = buttonAt(touch.position)) {
                    presses_.push_back({touch.fingerId, touch.position, button, 0.0f});
                }
                break;
            case TouchPhase::Ended: {
                if (press == presses_.end()) {
                    break;
                }
                // Copied first, because erase invalidates press; the record is gone before the
                // handler runs.
                const Press tap = *press;
                presses_.erase(press);
                // The farthest point counts as well as the last, so a finger that wanders off and
                // returns does not tap. On a screen 1080 pixels wide the travel must stay under
                // 0.085 * 1080 = 91.8 pixels, up and down as well as sideways.
                const float travel =
                    std::max(tap.farthest, glm::length(touch.position - tap.start) / width);
                const bool still = travel < MAX_TAP_TRAVEL;
                if (!still) {
                    break;
                }
                GameObject* under = buttonAt(touch.position);
                // The remembered pointer is only compared, never followed.
                if (under != nullptr && under == tap.button) {
                    if (Button* button = under->GetComponent<Button>()) {
                        button->Click();
                    }
                }
                break;
            }
            case TouchPhase::Cancelled:
                if (press != presses_.end()) {
                    presses_.erase(press);
                }
                break;
            case TouchPhase::Moved:
                if (press != presses_.end()) {
                    press->farthest = std::max(press->farthest,
                                               glm::length(touch.position - press->start) / width);
                }
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

}  // namespace telvanor
