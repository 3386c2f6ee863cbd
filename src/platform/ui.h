#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/component.h"

namespace telvanor {

class GameObject;

// The on-screen interface is drawn on a canvas of CANVAS_WIDTH x CANVAS_HEIGHT units whose
// origin is its centre, x to the right and y up; the frontend fits it to the screen. UI
// elements are objects under the canvas object, placed by their local positions and scales.
inline constexpr float CANVAS_WIDTH = 1080.0f;
inline constexpr float CANVAS_HEIGHT = 1920.0f;

// Marks the root object of the interface.
class Canvas final : public CopyableComponent<Canvas> {};

// A picture: a sprite name the frontend draws, a tint, and a fill fraction from 0 to 1 that
// shows that share of the picture from the left (the progress bar).
class Image final : public CopyableComponent<Image> {
  public:
    std::string sprite;
    glm::vec2 size{100.0f, 100.0f};  // canvas units at scale 1
    glm::vec4 color{1.0f};
    float fillAmount = 1.0f;
};

// A text label.
class Text final : public CopyableComponent<Text> {
  public:
    std::string text;
    glm::vec2 size{400.0f, 100.0f};
    float fontSize = 60.0f;
    glm::vec4 color{1.0f};
};

// A button: a touch that lifts inside its rectangle, while its object is active and the
// button is interactable, runs the bound handler.
class Button final : public Component {
  public:
    glm::vec2 size{200.0f, 200.0f};
    bool interactable = true;
    std::function<void()> onClick;

    // Runs the handler as a press would.
    void Click() {
        if (onClick) {
            onClick();
        }
    }
};

// Where an object of the canvas stands on it and how big it is drawn: its position in
// canvas units, and the combined scale of it and its parents up to the canvas.
struct CanvasPlacement {
    glm::vec2 position;
    glm::vec2 scale;
};
CanvasPlacement PlaceOnCanvas(const GameObject& object);

// Whether a point of the canvas lies inside the object's rectangle of the given size.
bool CanvasRectContains(const GameObject& object, glm::vec2 size, glm::vec2 canvasPoint);

// The topmost button of the canvas whose rectangle holds the point, among those that are
// active and interactable; null when there is none.
Button* ButtonAt(const GameObject& canvas, glm::vec2 canvasPoint);

// A point of a screen `screenWidth` pixels wide (pixels from the bottom-left corner, y up)
// on the canvas fitted to it.
glm::vec2 ScreenToCanvas(glm::vec2 screenPoint, int screenWidth);

}  // namespace telvanor
