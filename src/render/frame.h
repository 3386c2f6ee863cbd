#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

// What one frame shows, as the game's looks describe it to a drawing backend: a list of lit
// boxes seen through a camera, then the canvas's shapes and labels on top. The backend knows
// nothing of the game; the looks know nothing of the graphics API. The numbers of the looks
// and shapes are the shaders' (render/shaders.h).
namespace telvanor::render {

// The canvas is this many units wide (and 16/9 of it high), as the UI shader has it.
inline constexpr float CANVAS_UNITS_WIDE = 1080.0f;

// A rectangle of the drawable area in pixels, from its top-left corner (y down).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

// How a box's faces are painted: a plain lit surface, or a window's glass.
enum class Surface : int {
    Plain = 0,
    Clean = 1,  // bright glass with the shine band
    Dirt1 = 2,  // Dirt1 + k is the (k+1)-th of the seven dirt looks
    // A window being wiped clean of the dirt look `Box::wipedOf`: the clean glass shows
    // behind the squeegee's edge, which has come `Box::wiped` of the way across in the
    // direction `Box::wipeAngle`, the dirt still ahead of it.
    Wiping = 9,
    // A soft shadow cast on the facade, drawn over what is already there (blended, after
    // every other box): the box's front face holds it, darkest at its middle.
    Shadow = 10,
};
inline constexpr int DIRT_LOOKS = 7;
// The mesh shader's variants: one for each surface above.
inline constexpr int MESH_LOOKS = 11;

// The sun, as the mesh shader lights the boxes: the direction towards it in the world (x to
// the right, y up, z into the facade), from the upper left and in front of the facades.
inline constexpr glm::vec3 SUN_TOWARDS{-0.45f, 0.75f, -0.5f};

// The unit cube centred on the origin, placed by `model`, in `color`. A window's clean look
// shows a shine band at `shine` (0 to 1 along its diagonal, negative for none) `shineWidth`
// wide.
struct Box {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    Surface surface = Surface::Plain;
    float shine = -1.0f;
    float shineWidth = 0.0f;
    // For Surface::Wiping: the dirt look being wiped off (Dirt1 to Dirt1 + 6), how far the
    // wipe has come (0 to 1) and the direction it travels in across the window's face
    // (radians from the right, counter-clockwise; 0 left to right, pi/2 upwards).
    Surface wipedOf = Surface::Plain;
    float wiped = 0.0f;
    float wipeAngle = 0.0f;
    // Part of the scene's idle motion (a roof fan's blades, the cleaner's figure as he waits
    // for a swipe), which a backend may draw at a slower pace while nothing else changes.
    bool ambient = false;
};

// What a canvas item is cut as, in the UI shader.
enum class Shape : int {
    RoundedRect = 0,
    Label = 1,  // the label's text, rasterised by the backend
    Circle = 2,
    Play = 3,
    SoundOn = 4,
    SoundOff = 5,
    VibrationOn = 6,
    VibrationOff = 7,
    Back = 8,
    Stars = 9,
    Hand = 10,
    Star = 11,  // one five-pointed star
};

// One item of the canvas, in canvas units (origin at the centre, y up): a shape `half` the
// size of its box from `centre`, with corners of `radius`, cut from the left to the `fill`
// share of its width. A label is centred on `centre`; its size is its text's at `pixelSize`.
struct CanvasItem {
    Shape shape = Shape::RoundedRect;
    glm::vec2 centre{0.0f};
    glm::vec2 half{0.0f};
    glm::vec4 color{1.0f};
    float radius = 0.0f;
    float fill = 1.0f;
    int label = -1;  // for Shape::Label: the index into Frame::labels
    int pixelSize = 0;
    // For a label: the half size its text must keep within (its box, or what of it lies
    // inside the circle it is written on), canvas units; a longer text is drawn smaller.
    glm::vec2 fit{0.0f};
    // Part of the screen's idle motion (the tutorial's hand), as Box::ambient.
    bool ambient = false;
};

struct Frame {
    PixelRect view;  // the 9:16 view in the drawable area, where the canvas is drawn
    int drawableWidth = 1;
    int drawableHeight = 1;
    glm::vec4 sky{0.0f, 0.0f, 0.0f, 1.0f};      // the sky above...
    glm::vec4 horizon{0.0f, 0.0f, 0.0f, 1.0f};  // ...and at the bottom of the picture
    bool hasScene = false;                      // when false, no 3D pass
    // The camera through the 9:16 view (a viewport of `view`)...
    glm::mat4 viewProjection{1.0f};
    // ...and the same camera over the whole drawable area (a viewport of all of it): the same
    // vertical field of view, wider or taller, so that the sky and the buildings around show
    // beside the view instead of bars. Inside `view` both give the same picture.
    glm::mat4 wideViewProjection{1.0f};
    std::vector<Box> boxes;  // all opaque
    // How much the scene is dimmed behind the canvas (a dialog shows), 0 for not at all.
    float dim = 0.0f;
    bool hasCanvas = false;
    std::vector<CanvasItem> canvas;  // drawn in order, blended
    std::vector<std::string> labels;
};

// A digest of what the frame shows, apart from its ambient boxes (or of those alone): two
// frames with the same digest look the same, so a backend need not draw the second again.
std::uint64_t Fingerprint(const Frame& frame, bool ambient);

}  // namespace telvanor::render
