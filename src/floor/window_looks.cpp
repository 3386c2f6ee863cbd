/*
 * Sets window materials and tags at scene start, cleans the sphere's window on contact, and
 * animates the shine. The tag is the state shared by these steps: a window tagged clean gets no
 * dirt and is not cleaned again by the sphere. The shine only writes material values and leaves
 * tags alone.
 */
#include "floor/window_looks.h"

#include "floor/floor_controller.h"
#include "platform/animation.h"
#include "platform/contacts.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"

namespace telvanor {

void Assigner::OnSceneStart() {
    // This must come first: it retags windows of finished floors, so the dirt pass no longer finds
    // them.
    ShowFinishedFloorsClean();
    GiveDirtyWindowsDirt();
}

void Assigner::ShowFinishedFloorsClean() {
    const PreferenceStore& preferences = GetRuntime().GetPlatform().preferences;
    for (int floor = catalogue::FIRST_FLOOR; floor <= catalogue::LAST_FLOOR; ++floor) {
        if (preferences.GetInt(keys::FinishedFloor(floor)) != 1) {
            continue;
        }
        const GameObject* floorObject = GetScene().Find(names::FloorObjectName(floor));
        if (floorObject == nullptr) {
            continue;  // a floor the scene does not hold has nothing to show
        }
        for (GameObject* object : Scene::ActiveDescendants(*floorObject)) {
            if (object->Tag() != tags::DIRTY_WINDOW && object->Tag() != tags::CLEAN_WINDOW) {
                continue;
            }
            for (const auto& component : object->Components()) {
                if (auto* renderer = dynamic_cast<MeshRenderer*>(component.get())) {
                    // Tag and material change together, and only if the window has a mesh
                    // renderer; one without keeps its tag.
                    object->SetTag(std::string(tags::CLEAN_WINDOW));
                    renderer->SetMaterial(clean);
                }
            }
        }
    }
}

void Assigner::GiveDirtyWindowsDirt() {
    Random& random = GetRuntime().GetPlatform().random;
    for (GameObject* window : GetScene().FindAllWithTag(tags::DIRTY_WINDOW)) {
        const int k = random.UniformInt(0, DIRT_LOOKS - 1);
        if (auto* renderer = window->GetComponent<MeshRenderer>()) {
            // at(): a scene with fewer than seven dirt looks fails loudly, not out of bounds.
            renderer->SetMaterial(dirty.at(static_cast<std::size_t>(k)));
        }
    }
}

void OnSphereController::OnTriggerEnter(Collider& other) {
    GameObject& window = other.Object();
    // The tag check also stops a second contact from advancing the bar again, since the tag turns
    // clean at the end of this method.
    if (window.Tag() != tags::DIRTY_WINDOW || window.Name() != CLEANED_WINDOW) {
        return;
    }
    Scene& scene = GetScene();
    GameObject& burst = scene.Instantiate(*cleanPartic);
    if (auto* particles = burst.GetComponent<ParticleSystem>()) {
        particles->Play();
    }
    burst.GetTransform().SetPosition(window.GetTransform().Position() +
                                     glm::vec3(0.0f, 0.0f, PARTICLE_Z_OFFSET));
    if (FloorController* progress = FloorController::OnMainCamera(scene)) {
        progress->SliderFiller();
    }
    // The burst is removed after its lifetime, so copies do not gather in the scene.
    scene.Destroy(burst, PARTICLE_LIFETIME);
    window.GetComponent<MeshRenderer>()->SetMaterial(clean);
    window.SetTag(std::string(tags::CLEAN_WINDOW));
}

Sequence shineRoutine(Material& mat, float duration) {
    float location = 0.0f;
    const float interval = 0.01f;
    // For a duration of 0.3 the step is about 0.033, so reaching 1.1 takes about 33 steps, or
    // about 0.33 s of waits: the sweep runs slightly past the nominal duration.
    const float offsetVal = 0.01f / duration;
    mat.SetFloat("_ShineWidth", 0.08f);
    do {
        co_await Wait(interval);
        mat.SetFloat("_ShineLocation", location);
        location += offsetVal;
    } while (location < 1.1f);
}

}  // namespace telvanor
