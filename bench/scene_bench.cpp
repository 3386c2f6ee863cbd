// What the game's own rules cost per frame with the real scene of all 320 floors, and what
// building that scene costs at start-up.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "app/data_files.h"
#include "host/recording_platform.h"
#include "levels/floors_file.h"
#include "platform/runtime.h"
#include "scene/flag_reset.h"
#include "scene/scene_builder.h"

namespace telvanor {
namespace {

// Building the scene from the floors and running its first frame (every scene-start step).
void BuildSceneAndStart(benchmark::State& state) {
    const auto& floors = ShippedFloorLayouts();
    for (auto _ : state) {
        ResetSharedFlags();
        RecordingPlatform device;
        Runtime runtime;
        runtime.SetPlatform(device.platform);
        GameScene game = BuildGameScene(runtime.GetScene(), floors);
        runtime.RunFrame(0.0);
        benchmark::DoNotOptimize(game.mainCamera);
    }
}
BENCHMARK(BuildSceneAndStart)->Unit(benchmark::kMillisecond);

// One frame on the home screen once the camera has arrived: nothing moves.
void IdleFrame(benchmark::State& state) {
    ResetSharedFlags();
    RecordingPlatform device;
    Runtime runtime;
    runtime.SetPlatform(device.platform);
    BuildGameScene(runtime.GetScene(), ShippedFloorLayouts());
    std::uint64_t frame = 0;
    for (; frame < 180; ++frame) {
        runtime.RunFrame(static_cast<double>(frame) / 60.0);
    }
    for (auto _ : state) {
        runtime.RunFrame(static_cast<double>(frame++) / 60.0);
    }
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace telvanor
