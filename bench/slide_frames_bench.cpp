// How evenly the window draws a slide: the real window loop (RunDesktopGame) on a virtual X
// display at 1080 x 2400, as a tall phone's screen (scripts/bench slides starts the display
// and pins the process to two cores, where llvmpipe rasterises on two threads). Play is pressed
// once the home screen shows (Enter), and once the cleaner hangs on floor 1 the arrow keys
// swipe him to and fro, one every 1.5 s. Every frame drawn while a move is under way
// (SwipeController::isMoving), after the move's first, is timed from the frame drawn before it;
// the figure is the share of those later than 20 ms (a 60 Hz display's frame is 16.7 ms).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/data_files.h"
#include "core/swipe_controller.h"
#include "desktop/desktop_game.h"

namespace telvanor {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PushKey(SDL_Keycode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

void SlideFrames(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run it as scripts/bench slides");
        return;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("telvanor-slides-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    constexpr double PLAY_AT = 3.5;      // the first flight is over
    constexpr double FIRST_SWIPE = 7.0;  // the cleaner's travel to floor 1 is over
    constexpr double BETWEEN = 1.5;      // a slide, then rest
    constexpr int SWIPES = 12;
    constexpr double LATE = 0.020;

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::mutex mutex;
        std::vector<double> gaps;  // seconds from the frame before, of frames within a slide
        double lastDrawn = -1.0;
        bool movingBefore = false;
        std::atomic<bool> done{false};

        std::thread player([&] {
            auto sleepUntil = [&](double at) {
                while (!done && SecondsSince(start) < at) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
            sleepUntil(PLAY_AT);
            PushKey(SDLK_RETURN);
            for (int swipe = 0; swipe < SWIPES && !done; ++swipe) {
                sleepUntil(FIRST_SWIPE + swipe * BETWEEN);
                // To and fro along the row, and up and down its column.
                constexpr SDL_Keycode KEYS[] = {SDLK_RIGHT, SDLK_LEFT, SDLK_UP, SDLK_DOWN};
                PushKey(KEYS[(swipe / 2) % 2 * 2 + swipe % 2]);
            }
        });

        DesktopOptions options;
        options.floorsFile = ShippedFloorsFile();
        options.seed = 1;
        options.width = 1080;
        options.height = 2400;
        options.quitAfter = FIRST_SWIPE + SWIPES * BETWEEN + 0.5;
        options.afterDraw = [&](const WindowFrame&) {
            const double now = SecondsSince(start);
            const std::lock_guard lock(mutex);
            const bool moving = SwipeController::isMoving;
            if (moving && movingBefore && lastDrawn >= 0.0) {
                gaps.push_back(now - lastDrawn);
            }
            movingBefore = moving;
            lastDrawn = now;
        };
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunDesktopGame(options, out, err);
        done = true;
        player.join();
        std::filesystem::remove_all(data);
        if (status != 0) {
            state.SkipWithError(("the window failed: " + err.str()).c_str());
            return;
        }
        if (gaps.empty()) {
            state.SkipWithError("no slide was drawn");
            return;
        }
        std::sort(gaps.begin(), gaps.end());
        const auto late =
            static_cast<double>(gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), LATE));
        state.counters["slide_frames"] = static_cast<double>(gaps.size());
        state.counters["late_percent"] = 100.0 * late / static_cast<double>(gaps.size());
        state.counters["median_ms"] = 1000.0 * gaps[gaps.size() / 2];
        state.counters["p99_ms"] = 1000.0 * gaps[gaps.size() * 99 / 100];
        state.counters["longest_ms"] = 1000.0 * gaps.back();
    }
}
BENCHMARK(SlideFrames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace telvanor
