#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"

namespace telvanor {

class GameObject;
class Scene;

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

// The topmost active object under the canvas point whose button is interactable, or nullptr.
// Later children are drawn over earlier ones, so they are tried first.
GameObject* ButtonObjectAt(const GameObject& canvas, glm::vec2 canvasPoint);

// Presses the first of the named buttons that a player could tap now (active, interactable,
// its centre on the canvas, which the screen shows whole), as a key or a controller's button
// does; false when none is.
bool PressTappable(const std::map<std::string, GameObject*>& buttons,
                   std::initializer_list<std::string_view> names);

// A point of a screen in pixels (from its bottom-left corner, y up) on the canvas, which fills
// the screen's width.
glm::vec2 ScreenToCanvas(glm::vec2 pixels, int screenWidth, int screenHeight);

// Presses canvas buttons for taps, and only for taps, whichever frontend the touches come
// from. A tap is a touch that begins on a button and lifts on the same button and never strays
// as far as a swipe's shortest distance from where it began, however long it is held (as on
// every phone); so a swipe never presses a button, and a tap is too short a travel to be read
// as a swipe. Every finger can tap; a cancelled touch taps nothing.
class ButtonTaps {
  public:
    static constexpr float MAX_TAP_TRAVEL = 0.085f;  // screen widths; a swipe is this or more

    // Reads this frame's touches and runs the handler of each finished tap.
    void Update(const Scene& scene, const Input& input);

  private:
    struct Press {
        int fingerId;
        glm::vec2 start;  // pixels
        const GameObject* button;
        float farthest;  // screen widths from the start, the most seen so far
    };

    std::vector<Press> presses_;
};

}  // namespace telvanor
