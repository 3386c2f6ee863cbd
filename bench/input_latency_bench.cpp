// How soon the window answers input, and that input never makes it draw faster than the
// display: the real window loop (RunDesktopGame) on a virtual X display, with input pushed
// from another thread at moments of its own choosing, as a player's comes. Each arrow key on
// the home screen, idle or not (1.5 s after a flight, while the loop still runs at the
// display's pace), is stamped when it is pushed, when the first frame that shows the camera
// moving to the next building begins, and when the second does (the first picture in which
// the flight has gone on for a display frame); the figures are those times in display frames
// (at the 60 Hz the loop assumes where SDL knows no rate). A mouse moving at 1,000 Hz for
// three seconds then counts the loop's turns and the frames it drew meanwhile.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/data_files.h"
#include "desktop/desktop_game.h"
#include "platform/game_object.h"
#include "platform/runtime.h"
#include "window_bench.h"

namespace telvanor {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double PERIOD = 1.0 / 60.0;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void InputLatency(benchmark::State& state) {
    // The window's loop as it runs for a player, on the virtual X display the script starts.
    const std::optional<std::filesystem::path> folder =
        PrepareWindowRun(state, "latency", "telvanor-bench");
    if (!folder) {
        return;
    }
    const std::filesystem::path& data = *folder;
    constexpr int KEYS = 6;
    // In pairs: a key on the idle screen, then one 1.5 s after its flight ended, before the
    // screen is idle again (2 s after the last change).
    constexpr double FIRST_KEY = 4.0;      // the first flight is over and the screen idle
    constexpr double BETWEEN_PAIRS = 6.0;  // the second flight, then idle again
    constexpr double BUSY_AFTER = 2.5;     // the first key's flight (1 s), then 1.5 s
    auto keyAt = [&](int key) {
        return FIRST_KEY + (key / 2) * BETWEEN_PAIRS + (key % 2) * BUSY_AFTER;
    };
    constexpr double FLOOD_FROM = FIRST_KEY + KEYS / 2 * BETWEEN_PAIRS;
    constexpr double FLOOD_SECONDS = 3.0;

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::mutex mutex;
        std::vector<double> pushed;  // seconds since start, one per key
        std::vector<double> shown;   // the frame that first showed each key's flight
        std::vector<double> second;  // the frame after it that was drawn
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
                sleepUntil(keyAt(key) + PERIOD * (key % 5) / 5.0);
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
            if (second.size() < shown.size()) {
                second.push_back(frame.time);
            }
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
        // In display frames after each key: the first picture of its flight, the second.
        std::vector<double> first[2];  // [0] idle, [1] not
        std::vector<double> next[2];
        for (std::size_t i = 0; i < shown.size() && i < pushed.size(); ++i) {
            first[i % 2].push_back((shown[i] + offset - pushed[i]) / PERIOD);
            if (i < second.size()) {
                next[i % 2].push_back((second[i] + offset - pushed[i]) / PERIOD);
            }
        }
        if (first[0].empty() || first[1].empty()) {
            state.SkipWithError("no key was seen to move the camera");
            return;
        }
        auto mean = [](const std::vector<double>& values) {
            double sum = 0.0;
            for (double v : values) {
                sum += v;
            }
            return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
        };
        auto most = [](const std::vector<double>& values) {
            return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
        };
        state.counters["keys"] = static_cast<double>(first[0].size() + first[1].size());
        state.counters["idle_key_frames_mean"] = mean(first[0]);
        state.counters["idle_key_frames_max"] = most(first[0]);
        state.counters["busy_key_frames_mean"] = mean(first[1]);
        state.counters["busy_key_frames_max"] = most(first[1]);
        state.counters["idle_key_second_mean"] = mean(next[0]);
        state.counters["busy_key_second_mean"] = mean(next[1]);
        state.counters["flood_turns_per_s"] = turnsInFlood / FLOOD_SECONDS;
        state.counters["flood_drawn_per_s"] = drawnInFlood / FLOOD_SECONDS;
    }
}
BENCHMARK(InputLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace telvanor
