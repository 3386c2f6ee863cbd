// Frames per second of the desktop renderer at 540 x 960 and at 1080 x 2400 (a phone's
// screen; the size is the end of each benchmark's name) on the machine's GL (headless: SDL's
// offscreen driver through EGL, on Mesa's software rasteriser where there is no GPU): the
// home screen with a whole building in view, a floor being played, and the camera's flight
// from one building to the next. Each timed frame is one frame of the game's logic, the
// drawing, and glFinish, so the figure is what a player would see, not what is queued.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/data_files.h"
#include "desktop/gl_window.h"
#include "desktop/sdl_text.h"
#include "gl/gl_renderer.h"
#include "platform/game_object.h"
#include "render/scene_looks.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"

namespace telvanor {
namespace {

// The offscreen window, its renderer and a headless run of the shipped game on that screen.
struct Rendered {
    Window window;
    render::SceneLooks looks;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SimSession> session;
    int width = 0;
    int height = 0;
    double seconds = 0.0;  // timed so far
    std::int64_t frames = 0;

    // The size comes from the benchmark's two arguments.
    explicit Rendered(benchmark::State& state)
        : width(static_cast<int>(state.range(0))), height(static_cast<int>(state.range(1))) {
        UseHeadlessDrivers();
        std::ostringstream why;
        if (!OpenWindow(window, width, height, true, why)) {
            state.SkipWithError(why.str().c_str());
            return;
        }
        // As the window draws: multisampled on a GPU, without samples but with soft edges up
        // to a million pixels on a software rasteriser (TELVANOR_SAMPLES=N measures N samples
        // a pixel, 0 hard edges).
        const std::optional<Smoothing> smoothing = SmoothingFor(false, why);
        if (!smoothing) {
            state.SkipWithError(why.str().c_str());
            return;
        }
        renderer = std::make_unique<GlRenderer>(std::make_unique<SdlTextRasteriser>(), *smoothing);
        SimOptions options;
        options.floors = ShippedFloorLayouts();
        options.now = 1709294400;
        const render::PixelRect view = render::ViewIn(width, height);
        options.screenWidth = view.width;
        options.screenHeight = view.height;
        session = std::make_unique<SimSession>(std::move(options));
    }
    bool Ok() const { return session != nullptr; }

    void Draw() {
        renderer->Draw(looks.Compose(session->GetRuntime(), session->Game().mainCamera,
                                     session->Game().canvas, width, height));
    }

    // Frames drawn before the timing starts: the software rasteriser compiles each shader
    // variant the first time it is drawn with.
    void WarmUp() {
        for (int i = 0; i < 30; ++i) {
            session->RunFrames(1);
            Draw();
        }
        glFinish();
    }

    // One frame of the game and its drawing, timed to the end of the drawing.
    void TimedFrame(benchmark::State& state) {
        const auto start = std::chrono::steady_clock::now();
        session->RunFrames(1);
        Draw();
        glFinish();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        ++frames;
    }

    // Times the benchmark's frames after the warm-up, each after `beforeEachFrame` (untimed),
    // and reports the frames per second and which GL drew them (llvmpipe: Mesa's software
    // rasteriser).
    void Measure(benchmark::State& state, const std::function<void()>& beforeEachFrame = {}) {
        WarmUp();
        for (auto _ : state) {
            if (beforeEachFrame) {
                beforeEachFrame();
            }
            TimedFrame(state);
        }
        state.counters["fps"] = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
        state.counters["samples"] = renderer->Samples();
        state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }

    glm::vec3 CameraPosition() const {
        return session->Game().mainCamera->GetTransform().Position();
    }
};

// Each view at 540 x 960 and at 1080 x 2400: RenderFloor/540/960, RenderFloor/1080/2400.
void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({540, 960})->Args({1080, 2400});
}

void RenderHomeScreen(benchmark::State& state) {
    Rendered run(state);
    if (!run.Ok()) {
        return;
    }
    run.session->Wait(3.0);  // the first flight to building 1 is over
    run.Measure(state);
}
BENCHMARK(RenderHomeScreen)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

void RenderFloor(benchmark::State& state) {
    Rendered run(state);
    if (!run.Ok()) {
        return;
    }
    AutoplayOptions first;
    first.throughFloor = 1;
    if (!Autoplay(*run.session, first).ok) {
        state.SkipWithError("floor 1 was not finished");
        return;
    }
    run.session->Wait(3.0);  // on to floor 2, the cleaner hanging still before its start
    run.Measure(state);
}
BENCHMARK(RenderFloor)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// Only frames in which the camera moves are timed: sideways swipes on the home screen send it
// to the next building and back, and the swipes' own frames are not timed.
void RenderCameraFlight(benchmark::State& state) {
    Rendered run(state);
    if (!run.Ok()) {
        return;
    }
    run.session->Wait(3.0);
    bool toTheNext = true;
    glm::vec3 before = run.CameraPosition();
    run.Measure(state, [&] {
        for (int tries = 0; tries < 2 && run.CameraPosition() == before; ++tries) {
            run.session->Swipe(toTheNext ? SlideDirection::Left : SlideDirection::Right);
            toTheNext = !toTheNext;
        }
        before = run.CameraPosition();
    });
}
BENCHMARK(RenderCameraFlight)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvanor
