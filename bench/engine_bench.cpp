// What the engine's parts cost on their own: finding an object by name in the real scene,
// updating many tweens in one frame, and resuming a sequence.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "host/recording_platform.h"
#include "levels/floors_file.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "scene/flag_reset.h"
#include "scene/scene_builder.h"

namespace telvanor {
namespace {

// The real scene of all 320 floors, built once for the lookups.
struct BuiltScene {
    RecordingPlatform device;
    Runtime runtime;
    BuiltScene() {
        ResetSharedFlags();
        runtime.SetPlatform(device.platform);
        BuildGameScene(runtime.GetScene(), ShippedFloorLayouts());
        runtime.RunFrame(0.0);
    }
};

BuiltScene& TheScene() {
    static BuiltScene built;
    return built;
}

std::vector<GameObject*> ActiveObjects(const Scene& scene) {
    std::vector<GameObject*> objects;
    for (GameObject* root : scene.Roots()) {
        Scene::ActiveDescendants(*root, objects, true);
    }
    return objects;
}

// The name of the active object that a walk of the scene meets last among those whose name
// finds them: the walk's worst case.
const std::string& LastName() {
    static const std::string name = [] {
        const Scene& scene = TheScene().runtime.GetScene();
        const std::vector<GameObject*> objects = ActiveObjects(scene);
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (scene.Find((*it)->Name()) == *it) {
                return (*it)->Name();
            }
        }
        throw std::runtime_error("no object found by its name");
    }();
    return name;
}

// An object found as the game finds one: through the scene's index.
void FindByName(benchmark::State& state) {
    Scene& scene = TheScene().runtime.GetScene();
    const std::string& name = LastName();
    if (scene.Find(name) == nullptr) {
        state.SkipWithError("no such object");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Find(name));
    }
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
}
BENCHMARK(FindByName)->Unit(benchmark::kNanosecond);

// The same object found by walking every active object of the scene.
void FindByWalkingTheScene(benchmark::State& state) {
    Scene& scene = TheScene().runtime.GetScene();
    const std::string& name = LastName();
    std::vector<GameObject*> objects;
    for (auto _ : state) {
        GameObject* found = nullptr;
        objects.clear();
        for (GameObject* root : scene.Roots()) {
            Scene::ActiveDescendants(*root, objects, true);
        }
        for (GameObject* object : objects) {
            if (object->Name() == name) {
                found = object;
                break;
            }
        }
        if (found == nullptr) {
            state.SkipWithError("no such object");
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(FindByWalkingTheScene)->Unit(benchmark::kMicrosecond);

// 10,000 objects each moving, turning or scaling under a long tween: one frame's update.
void UpdateTenThousandTweens(benchmark::State& state) {
    constexpr int TWEENS = 10'000;
    RecordingPlatform device;
    Runtime runtime;
    runtime.SetPlatform(device.platform);
    for (int i = 0; i < TWEENS; ++i) {
        GameObject& object = runtime.GetScene().Create("tweened" + std::to_string(i));
        const float f = static_cast<float>(i);
        switch (i % 3) {
            case 0:
                runtime.Tweens().Move(object, {f, 2.0f * f, 3.0f}, 1e6);
                break;
            case 1:
                runtime.Tweens().Rotate(object, {0.0f, f, 90.0f}, 1e6);
                break;
            default:
                runtime.Tweens().Scale(object, 2.0f, 1e6);
                break;
        }
    }
    double time = 0.0;
    runtime.RunFrame(time);
    for (auto _ : state) {
        time += 1.0 / 60.0;
        runtime.RunFrame(time);
    }
    if (runtime.Tweens().ActiveCount() != TWEENS) {
        state.SkipWithError("tweens ended early");
    }
    state.counters["tweens"] = TWEENS;
}
BENCHMARK(UpdateTenThousandTweens)->Unit(benchmark::kMicrosecond);

// A component whose sequence waits for the next frame again and again.
class Looper final : public Component {
  public:
    void OnSceneStart() override { StartSequence(Loop()); }

  private:
    Sequence Loop() {
        for (;;) {
            co_await NextFrame();
        }
    }
};

// 1,000 sequences each resumed once per frame; the time per resume is the figure.
void ResumeASequence(benchmark::State& state) {
    constexpr int SEQUENCES = 1'000;
    RecordingPlatform device;
    Runtime runtime;
    runtime.SetPlatform(device.platform);
    for (int i = 0; i < SEQUENCES; ++i) {
        runtime.GetScene().Create("looper" + std::to_string(i)).AddComponent<Looper>();
    }
    double time = 0.0;
    runtime.RunFrame(time);
    for (auto _ : state) {
        time += 1.0 / 60.0;
        runtime.RunFrame(time);
    }
    if (runtime.Sequences().WaitingCount() != SEQUENCES) {
        state.SkipWithError("sequences ended early");
    }
    state.counters["per_resume"] =
        benchmark::Counter(static_cast<double>(SEQUENCES) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResumeASequence)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace telvanor
