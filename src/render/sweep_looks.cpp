// The sweep as the looks draw it: each window the rules turn clean is drawn being wiped, its
// dirt pushed off by the squeegee's edge in the direction the sweep travels. The looks read it
// all from the frame's scene: the burst the sweep plays at each window it passes (when and
// where), and the dirt look the window's renderer showed before the clean one.

#include <cmath>

#include "platform/animation.h"
#include "platform/render.h"
#include "render/mesh_colors.h"
#include "render/scene_looks.h"

namespace telvanor::render {

namespace {

// The wipe takes this long from the moment the window turns clean.
constexpr double WIPE_SECONDS = 0.15;
// A sweep passes a window every 0.05 s; a burst next to another and at most this much earlier
// came from the same sweep. (A refused move's burst comes at least 0.1 s after the last
// move's, which waits that long on arriving.)
constexpr double SWEEP_STEP_SECONDS = 0.09;
// Bursts are placed on their window's centre, moved only towards the viewer.
constexpr float SAME_PLACE = 1e-3f;

}  // namespace

const SceneLooks::Burst* SceneLooks::BurstAt(const Pane& pane, bool sparkles) const {
    const Burst* latest = nullptr;
    for (const Burst& burst : bursts_) {
        if ((burst.system->burstCount > 0) != sparkles ||
            std::abs(burst.at.x - pane.centre.x) > SAME_PLACE ||
            std::abs(burst.at.y - pane.centre.y) > SAME_PLACE) {
            continue;
        }
        if (latest == nullptr || burst.start > latest->start) {
            latest = &burst;
        }
    }
    return latest;
}

bool SceneLooks::NeighbourInSweep(const Pane& pane, const Burst& burst, bool before,
                                  glm::vec2& step) const {
    for (const Burst& other : bursts_) {
        const double gap = before ? burst.start - other.start : other.start - burst.start;
        if (&other == &burst || gap < 0.0 || gap > SWEEP_STEP_SECONDS) {
            continue;
        }
        // The next window along a row or a column: more than a window's width away on one
        // axis (the windows' spacing is a little more), on the same line on the other.
        const glm::vec2 apart = glm::vec2(burst.at - other.at);
        const bool alongRow = std::abs(apart.y) < pane.half.y * 0.3f &&
                              std::abs(apart.x) > pane.half.x * 1.2f &&
                              std::abs(apart.x) < pane.half.x * 4.0f;
        const bool alongColumn = std::abs(apart.x) < pane.half.x * 0.3f &&
                                 std::abs(apart.y) > pane.half.y * 1.2f &&
                                 std::abs(apart.y) < pane.half.y * 4.0f;
        if (alongRow || alongColumn) {
            step = before ? apart : -apart;
            return true;
        }
    }
    return false;
}

void SceneLooks::WipeIfJustCleaned(const MeshRenderer& renderer, const Pane& pane, double time,
                                   Box& box) {
    const Surface dirt = SurfaceOf(renderer.MaterialBefore());
    if (dirt < Surface::Dirt1 || dirt >= Surface::Wiping) {
        return;
    }
    const Burst* burst = BurstAt(pane, true);
    if (burst == nullptr) {
        return;
    }
    const double age = time - burst->start;
    if (age < 0.0 || age >= WIPE_SECONDS) {
        return;
    }
    // The wipe travels as the sweep does, from the window it passed before this one; a window
    // cleaned alone (the first, by his arrival from above) is wiped from the top down.
    glm::vec2 step(0.0f, -1.0f);
    if (!NeighbourInSweep(pane, *burst, true, step)) {
        NeighbourInSweep(pane, *burst, false, step);
    }
    box.surface = Surface::Wiping;
    box.wipedOf = dirt;
    box.wiped = static_cast<float>(age / WIPE_SECONDS);
    box.wipeAngle = std::atan2(step.y, step.x);
}

}  // namespace telvanor::render
