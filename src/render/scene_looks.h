#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "render/frame.h"

namespace telvanor {

class GameObject;
class MeshRenderer;
class ParticleSystem;
class Runtime;

namespace render {

// The letterboxed 9:16 view inside a drawable area of this size.
PixelRect ViewIn(int drawableWidth, int drawableHeight);

CanvasEdges CanvasEdgesIn(int drawableWidth, int drawableHeight, const SafeInsets& safe = {});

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

    // Where the cleaner figure of the last frame was drawn, in pixels of the drawable area:
    // the rectangle of the window he hangs on (its centre and half size), his hand that holds
    // the rope, and the rope's top (under the crane's jib, or out of view when the crane is
    // hidden). Empty when no figure was drawn.
    struct CleanerProbe {
        glm::vec2 window;
        glm::vec2 windowHalf;
        glm::vec2 hand;
        glm::vec2 ropeTop;
        bool crane = false;  // the crane is drawn and the rope hangs from its jib
    };
    std::vector<CleanerProbe> ProbeCleaner() const;

    // The button the focus ring stands on (ButtonFocus::Focused), drawn over the canvas;
    // nullptr for none.
    void SetFocus(const GameObject* button) { focus_ = button; }

  private:
    // A building's tower as the looks found it this frame: where its roof is.
    struct Roof {
        float x;      // the centre
        float half;   // half its width
        float y;      // the roof's height
        float front;  // the z of its face towards the street
    };
    // The figure's window as the looks found it: its centre and half size in the world, and
    // the z of its face towards the street.
    struct Pane {
        glm::vec3 centre;
        glm::vec2 half;
        float front;
    };
    // A burst of the game's particles playing this frame: the sweep's at each window it
    // passes (none in it over a window already clean), the contact's at the first window.
    struct Burst {
        const ParticleSystem* system;
        glm::vec3 at;
        double start;  // game time
    };

    static Pane PaneOf(const glm::mat4& model);
    void AddMeshes(Runtime& runtime);
    void FindBursts();
    // The latest burst at the window of `pane` (of sparkles, or of none), or nullptr.
    const Burst* BurstAt(const Pane& pane, bool sparkles) const;
    // Whether a burst in a sweep of neighbours came just before `burst` (`before`) or just
    // after it; if so, the step from it to `burst` in the facade's plane (or the other way).
    bool NeighbourInSweep(const Pane& pane, const Burst& burst, bool before, glm::vec2& step) const;
    // A window that has just turned clean is drawn being wiped: its clean look behind the
    // squeegee's edge and the dirt it had ahead of it.
    void WipeIfJustCleaned(const MeshRenderer& renderer, const Pane& pane, double time, Box& box);
    // How far the figure on `pane` is drawn towards the wall that refused his move (world
    // units in the facade's plane), or nothing.
    glm::vec2 RefusalNudge(const GameObject& figure, const Pane& pane, glm::vec3 origin,
                           double time) const;
    // The soft shadow of the figure (placed by `base`, his size `size`) on the facade of his
    // window, cast by the sun.
    void AddFigureShadow(const glm::mat4& base, const Pane& pane, float size);
    void AddBox(const glm::mat4& model, const glm::vec4& color);
    // An obstacle of the facade drawn as a thing at the scene's prop box `model`.
    void AddProp(const glm::mat4& model);
    // The figure drawn over the window it hangs from; returns the world position of the hand
    // that holds the rope.
    glm::vec3 AddCleaner(const GameObject& object, const glm::mat4& model, double time);
    // The crane on a roof; returns whether it is shown, and in `top` where its rope leaves the
    // jib for a hand at `hand`, when the crane is shown. `onHisRoof`: on the roof of the tower
    // under the hand, not under the scene's crane parts.
    bool AddCrane(const GameObject* arm, const GameObject* mast, glm::vec3 hand, bool onHisRoof,
                  glm::vec3& top);
    // The rope from the jib to the hand, all the way when the hand is in view, else a short
    // length with its hook.
    void AddRope(glm::vec3 top, glm::vec3 hand, bool handInView, glm::vec4 color);
    void AddRopePiece(glm::vec3 from, glm::vec3 to, glm::vec4 color);
    void AddRopeLength(glm::vec3 from, glm::vec3 to, glm::vec4 color);  // one box
    // Where the camera's line of sight through `point` crosses the plane at depth `z`.
    glm::vec3 OnSightLine(glm::vec3 point, float z) const;
    // The roof under a point of the street's x, between two towers their heights blended.
    bool RoofAt(float x, Roof& roof) const;
    glm::vec2 PixelOf(glm::vec3 world) const;
    bool InView(glm::vec3 world) const;            // inside the drawable area
    bool BoxInView(const glm::mat4& model) const;  // some of the box may show
    void AddSparkles(double time);
    void AddCanvas(Runtime& runtime, const GameObject& canvas, double time);
    // A label of the looks' own, `size` canvas units high, fitted to `fit` (half sizes).
    void AddText(const std::string& text, glm::vec2 centre, float size, glm::vec4 color,
                 glm::vec2 fit);
    // The game's name over Play, and the building on show with its lock.
    void AddTitle(Runtime& runtime, glm::vec2 play);
    void AddFloorNumber(Runtime& runtime, glm::vec2 back);  // the floor played, under Back
    // A burst on the canvas: confetti thrown up from its place, falling over the dialog.
    void AddConfetti(const GameObject& object, glm::vec2 origin, double time);
    void AddImage(const GameObject& object, glm::vec2 centre, glm::vec2 half);
    void FitPanel(const GameObject& panel, glm::vec2& centre, glm::vec2& half) const;
    void AddLabel(const GameObject& object, glm::vec2 centre, glm::vec2 scales);
    void AddFocusRing();  // render/focus_ring.cpp
    void AddShape(Shape shape, glm::vec2 centre, glm::vec2 half, glm::vec4 color, float radius,
                  float fill = 1.0f);

    Frame frame_;
    glm::vec3 cameraPosition_{0.0f};
    float pixelsPerUnitAtOne_ = 1.0f;  // pixels a world unit spans at a distance of 1
    float tanHalfFov_ = 0.5f;          // of the camera's vertical field of view
    glm::vec2 clipScale_{1.0f};        // the projection's scale across and up
    float ropePiece_ = 1.0f;           // the longest piece of rope drawn as one box
    bool dialogShown_ = false;         // a dialog's panel is on the canvas this frame
    int shownBuilding_ = 0;            // the building nearest the camera, 0 for none
    float figureSize_ = 1.0f;          // the figure's size last drawn, 1 for its model's
    std::vector<GameObject*> drawn_;   // the scene's objects in view last frame
    std::vector<Roof> roofs_;          // the towers in view last frame
    std::vector<Pane> panes_;          // the windows in view last frame
    std::vector<Burst> bursts_;        // the bursts playing last frame
    std::vector<CleanerProbe> cleanerProbe_;
    const GameObject* focus_ = nullptr;
};

}  // namespace render
}  // namespace telvanor
