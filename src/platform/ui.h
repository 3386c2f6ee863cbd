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

// How far the screen reaches from the centre of the 9:16 view, in canvas units, on each side,
// within the screen's safe area (clear of notches, rounded corners and a home indicator). A
// screen of exactly 9:16 with no insets reaches half the canvas each way; a taller phone
// reaches further up and down, a wider window further to the sides.
struct CanvasEdges {
    float left = CANVAS_WIDTH * 0.5f;
    float right = CANVAS_WIDTH * 0.5f;
    float top = CANVAS_HEIGHT * 0.5f;
    float bottom = CANVAS_HEIGHT * 0.5f;
};

// Pixels of a drawable area that the screen's safe area leaves out on each side (a notch,
// rounded corners, a home indicator); none on a desktop.
struct SafeInsets {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// The edges of a drawable area of drawableWidth x drawableHeight pixels, within its safe area,
// around the canvas's 9:16 view at viewX, viewY (pixels from the area's top-left corner) of
// viewWidth x viewHeight pixels.
CanvasEdges CanvasEdgesAround(int viewX, int viewY, int viewWidth, int viewHeight,
                              int drawableWidth, int drawableHeight, const SafeInsets& safe = {});

// Marks the root object of the interface; the frontend tells it where the screen's edges are.
class Canvas final : public CopyableComponent<Canvas> {
  public:
    CanvasEdges edges;
};

// An element of the canvas that keeps to screen edges: laid out for the 9:16 view, it moves
// with the edges it names as far as they lie beyond the view's (or within it, for a safe
// area that reaches into the view). Only for the canvas's own children.
class EdgeAnchor final : public CopyableComponent<EdgeAnchor> {
  public:
    enum class Horizontal { Centre, Left, Right };
    enum class Vertical { Centre, Top, Bottom };
    Horizontal horizontal = Horizontal::Centre;
    Vertical vertical = Vertical::Centre;

    // How far the element moves for these edges, in canvas units.
    glm::vec2 Offset(const CanvasEdges& edges) const;
};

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

// The canvas an object is drawn on (its nearest ancestor with a Canvas), or nullptr.
const Canvas* CanvasOf(const GameObject& object);

// Whether a point of the canvas lies inside the object's rectangle of the given size.
bool CanvasRectContains(const GameObject& object, glm::vec2 size, glm::vec2 canvasPoint);

// The topmost active object under the canvas point whose button is interactable, or nullptr.
// Later children are drawn over earlier ones, so they are tried first.
GameObject* ButtonObjectAt(const GameObject& canvas, glm::vec2 canvasPoint);

// Presses the first of the named buttons that a player could tap now (active, interactable,
// its centre within the screen's edges), as a key or a controller's button does; false when
// none is.
bool PressTappable(const std::map<std::string, GameObject*>& buttons,
                   std::initializer_list<std::string_view> names);

// Whether a player could tap the button object now: active, interactable, its centre within
// the screen's edges on the canvas, not sliding in or out.
bool IsTappable(const GameObject& object);

// The keyboard's and a controller's way to every button without a pointer: a focus ring that
// moves over the buttons a player could tap now, in reading order (top to bottom, then left
// to right), and presses the one it stands on. The ring shows from the first move until a
// touch or click hides it; it leaves a button that can no longer be tapped.
class ButtonFocus {
  public:
    explicit ButtonFocus(const std::map<std::string, GameObject*>& buttons) : buttons_(buttons) {}

    // What a move past the last button (or before the first) does: go round to the other
    // end, as in the window, where the game is all there is; or leave the ring, hiding it,
    // as in the page, whose Tab goes on to the browser's own controls from there.
    enum class AtTheEnd { GoRound, Leave };

    // Moves the ring to the next (+1) or the previous (-1) tappable button; the first move
    // shows it on the first (or last) one. False when no button can be tapped, and when the
    // ring leaves past an end.
    bool Move(int step, AtTheEnd atTheEnd = AtTheEnd::GoRound);
    // Presses the button under the ring; false when the ring is hidden or its button cannot
    // be tapped now.
    bool Press();
    // The button under the ring while it shows on a tappable button, else nullptr.
    const GameObject* Focused() const;
    void Hide() { focused_.clear(); }

  private:
    std::vector<GameObject*> Tappable() const;

    const std::map<std::string, GameObject*>& buttons_;
    std::string focused_;  // the button's name, empty while hidden
};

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
