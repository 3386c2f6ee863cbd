#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/render.h"
#include "platform/sequence.h"
#include "rules/scene_names.h"

namespace telvanor {

class GameObject;

// The scene-start pass over the windows' looks: every window of a finished regular floor is
// shown clean, and every window still dirty gets one of seven dirt materials at random, so
// the dirt differs from run to run. Epic floors always start dirty.
class Assigner final : public Component {
  public:
    static constexpr int DIRT_LOOKS = 7;  // dirty[0] to dirty[6] are drawn

    // Scene-supplied.
    std::shared_ptr<Material> clean;
    std::vector<std::shared_ptr<Material>> dirty;  // at least DIRT_LOOKS entries

    void OnSceneStart() override;

  private:
    void ShowFinishedFloorsClean();
    void GiveDirtyWindowsDirt();
};

// The contact sphere's cleaning: when it begins to touch the dirty window "1,1", that window
// turns clean with a burst of particles and one step of the progress bar. Every other window
// is cleaned by the slides' sweeps.
class OnSphereController final : public Component {
  public:
    static constexpr std::string_view CLEANED_WINDOW = names::SPHERE_WINDOW;
    static constexpr float PARTICLE_Z_OFFSET = -0.5f;  // towards the viewer
    static constexpr double PARTICLE_LIFETIME = 3.0;   // seconds

    // Scene-supplied.
    std::shared_ptr<Material> clean;
    GameObject* cleanPartic = nullptr;  // template carrying a ParticleSystem, copied per cleaning

    void OnTriggerEnter(Collider& other) override;
};

// The shine of a finished floor: a band that sweeps once across a window, written to the
// material's "_ShineLocation" from 0 in steps of 0.01 / duration every 0.01 s while below
// 1.1, with "_ShineWidth" 0.08. The band stays where it last stood.
//
// Start it on the window's own material instance (MeshRenderer::OwnMaterial()), so the
// shared clean look never changes, as a sequence of the component that finishes the floor:
//     StartSequence(shineRoutine(renderer.OwnMaterial(), FINISH_SHINE_DURATION));
// The material must outlive the sequence; a renderer's own copy lives as long as the
// renderer keeps it (it is dropped when SetMaterial gives the renderer another material).
inline constexpr float FINISH_SHINE_DURATION = 0.3f;  // seconds, as the finish step uses it
Sequence shineRoutine(Material& mat, float duration);

}  // namespace telvanor
