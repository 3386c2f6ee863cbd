#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "render/frame.h"

namespace telvanor {

class GameObject;
class Runtime;

namespace render {

// The letterboxed 9:16 view inside a drawable area of this size.
PixelRect ViewIn(int drawableWidth, int drawableHeight);

// The game's looks: what the scene shows through the main camera and on the canvas, as a
// frame for a backend to draw. The sky; every visible mesh as lit boxes shaped by the mesh's
// name (facade slabs, towers, fans, the crane, the rope, the cleaner figure posed by its
// animation state, windows with their look), the sparkles of wiped windows; then the
// canvas's images as shapes with their symbols, its labels, and confetti.
class SceneLooks {
  public:
    // The frame for this moment of the runtime in a drawable area of this size; valid until
    // the next call.
    const Frame& Compose(Runtime& runtime, const GameObject* camera, const GameObject* canvas,
                         int drawableWidth, int drawableHeight);

    // Where the centre of every window of the last frame fell in the drawable area (pixels
    // from the top-left corner) and the name of its look, for tests that sample the picture.
    struct WindowProbe {
        glm::vec2 pixel;
        std::string look;
    };
    std::vector<WindowProbe> ProbeWindows() const;

  private:
    void AddMeshes(Runtime& runtime);
    void AddBox(const glm::mat4& model, const glm::vec4& color);
    void AddCleaner(const GameObject& object, const glm::mat4& model, double time);
    void AddSparkles(double time);
    void AddCanvas(const GameObject& canvas, double time);
    // A burst on the canvas: confetti thrown up from its place, falling over the dialog.
    void AddConfetti(const GameObject& object, glm::vec2 origin, double time);
    void AddImage(const GameObject& object, glm::vec2 centre, glm::vec2 half);
    void AddLabel(const GameObject& object, glm::vec2 centre, float scale);
    void AddShape(Shape shape, glm::vec2 centre, glm::vec2 half, glm::vec4 color, float radius,
                  float fill = 1.0f);

    Frame frame_;
    glm::vec3 cameraPosition_{0.0f};
    std::vector<GameObject*> drawn_;  // the scene's objects in view last frame
};

}  // namespace render
}  // namespace telvanor
