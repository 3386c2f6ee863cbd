// How soon the window answers input, and that input never makes it draw faster than the
// display: the real window loop (RunDesktopGame) on a virtual X display, with input pushed
// from another thread at moments of its own choosing, as a player's comes. Each arrow key on
// the idle home screen is stamped when it is pushed and when the first frame that shows the
// camera moving to the next building begins; the figure is that time in display frames (at the
// 60 Hz the loop assumes where SDL knows no rate). A mouse moving at 1,000 Hz for three
// seconds then counts the loop's turns and the frames it drew meanwhile.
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
#include "desktop/desktop_game.h"
#include "platform/game_object.h"
#include "platform/runtime.h"

namespace telvanor {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double PERIOD = 1.0 / 60.0;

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

void InputLatency(benchmark::State& state) {
    // The window's loop as it runs for a player, on an X display (scripts/bench latency starts
    // a virtual one) and no sound.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run it as scripts/bench latency");
        return;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("telvanor-bench-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    constexpr int KEYS = 6;
    constexpr double FIRST_KEY = 4.0;     // the first flight is over and the screen idle
    constexpr double BETWEEN_KEYS = 4.0;  // a flight, then idle again
    constexpr double FLOOD_FROM = FIRST_KEY + KEYS * BETWEEN_KEYS;
    constexpr double FLOOD_SECONDS = 3.0;

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::mutex mutex;
        std::vector<double> pushed;  // seconds since start, one per key
        std::vector<double> shown;   // the frame that first showed each key's flight
        std::atomic<bool> done{false};
        int turnsInFlood = 0;
        int drawnInFlood = 0;
        glm::vec3 cameraAtPush{};
        bool waiting = false;

        std::thread player([&] {
            auto sleepUntil = [&](double at) {
                while (!done && SecondsSince(start) < at) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            };
            for (int key = 0; key < KEYS && !done; ++key) {
                // Between two frames, at a moment that falls anywhere in a display period.
                sleepUntil(FIRST_KEY + key * BETWEEN_KEYS + PERIOD * (key % 5) / 5.0);
                {
                    const std::lock_guard lock(mutex);
                    pushed.push_back(SecondsSince(start));
                    waiting = true;
                }
                PushKey(key % 2 == 0 ? SDLK_LEFT : SDLK_RIGHT);
            }
            sleepUntil(FLOOD_FROM);
            for (int i = 0; SecondsSince(start) < FLOOD_FROM + FLOOD_SECONDS && !done; ++i) {
                SDL_Event motion{};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.x = 100 + i % 200;
                motion.motion.y = 300;
                SDL_PushEvent(&motion);
                sleepUntil(FLOOD_FROM + (i + 1) / 1000.0);
            }
        });

        DesktopOptions options;
        options.floorsFile = ShippedFloorsFile();
        options.seed = 1;
        options.quitAfter = FLOOD_FROM + FLOOD_SECONDS + 0.5;
        options.beforeFrame = [&](const WindowFrame& frame) {
            const double now = SecondsSince(start);
            if (now >= FLOOD_FROM && now < FLOOD_FROM + FLOOD_SECONDS) {
                ++turnsInFlood;
            }
            const std::lock_guard lock(mutex);
            if (waiting && shown.size() < pushed.size() && cameraAtPush == glm::vec3{}) {
                cameraAtPush = frame.scene.mainCamera->GetTransform().Position();
            }
        };
        options.afterDraw = [&](const WindowFrame& frame) {
            const double now = SecondsSince(start);
            if (now >= FLOOD_FROM && now < FLOOD_FROM + FLOOD_SECONDS) {
                ++drawnInFlood;
            }
            const std::lock_guard lock(mutex);
            if (waiting && frame.scene.mainCamera->GetTransform().Position() != cameraAtPush) {
                // Stamped with the start of the frame that shows it.
                shown.push_back(frame.time);
                waiting = false;
                cameraAtPush = {};
            }
        };
        // The frame's time is the loop's own clock, which starts with the window; align it
        // with ours by the first frame.
        double offset = -1.0;
        const auto before = options.beforeFrame;
        options.beforeFrame = [&, before](const WindowFrame& frame) {
            if (offset < 0.0) {
                offset = SecondsSince(start) - frame.time;
            }
            before(frame);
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
        std::vector<double> frames;
        for (std::size_t i = 0; i < shown.size() && i < pushed.size(); ++i) {
            frames.push_back((shown[i] + offset - pushed[i]) / PERIOD);
        }
        if (frames.empty()) {
            state.SkipWithError("no key was seen to move the camera");
            return;
        }
        double sum = 0.0;
        for (double f : frames) {
            sum += f;
        }
        state.counters["keys"] = static_cast<double>(frames.size());
        state.counters["key_frames_mean"] = sum / static_cast<double>(frames.size());
        state.counters["key_frames_max"] = *std::max_element(frames.begin(), frames.end());
        state.counters["flood_turns_per_s"] = turnsInFlood / FLOOD_SECONDS;
        state.counters["flood_drawn_per_s"] = drawnInFlood / FLOOD_SECONDS;
    }
}
BENCHMARK(InputLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace telvanor
