// How evenly the window draws while the cleaner slides: the real window loop (RunDesktopGame)
// in a 1080 x 2400 window on a virtual X display (scripts/bench slides starts one large enough
// and pins the process to two cores), played floor after floor by arrow keys pushed from
// another thread, each once the cleaner hangs ready for it, the floors' known ways from the
// ways file. Every frame that begins while a move is under way (SwipeController::isMoving) is
// stamped; its gap from the frame before should be one display period (1/60 s, the pace the
// loop keeps where SDL knows no rate). The figures: the share of those frames that come more
// than 20 ms after the one before, the gaps' median, 99th percentile and longest, and how many
// slides and frames were measured; with the time from each slide frame's start to its picture
// handed to the driver (composing and drawing; the rest of a gap is the swap and the sleep).
//
// SlideFrames/N starts the progress at floor N.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/data_files.h"
#include "cleaner/cleaner_controller.h"
#include "core/swipe_controller.h"
#include "desktop/desktop_game.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "rules/catalogue.h"
#include "rules/preference_keys.h"
#include "rules/scene_names.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"
#include "ui/button_handler.h"
#include "window_bench.h"

namespace telvanor {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double LATE_SECONDS = 0.020;
constexpr double PLAY_SECONDS = 40.0;
constexpr int WIDTH = 1080;
constexpr int HEIGHT = 2400;
// A hand a little slower than the display, and at a moment anywhere within a display period.
constexpr double REACTION_SECONDS = 0.12;
constexpr double RETRY_SECONDS = 2.0;  // a key that changed nothing is pushed again

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

SDL_Keycode KeyOf(SlideDirection direction) {
    switch (direction) {
        case SlideDirection::Up:
            return SDLK_UP;
        case SlideDirection::Down:
            return SDLK_DOWN;
        case SlideDirection::Left:
            return SDLK_LEFT;
        case SlideDirection::Right:
            return SDLK_RIGHT;
    }
    return SDLK_UNKNOWN;
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// What the player would do now: nothing, press Enter (Play on the home screen, Next in a win
// dialog), or swipe; `serial` tells one chance to act from the next.
struct Chance {
    SDL_Keycode key = SDLK_UNKNOWN;
    long serial = 0;
};

void SlideFrames(benchmark::State& state) {
    // The window's loop as it runs for a player, on the virtual X display the script starts.
    const std::optional<std::filesystem::path> folder =
        PrepareWindowRun(state, "slides", "telvanor-slides");
    if (!folder) {
        return;
    }
    const std::filesystem::path& data = *folder;
    const int startFloor = static_cast<int>(state.range(0));
    const std::map<int, FloorWay>& ways = ShippedWays();

    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(DefaultDatabaseFile().parent_path());
        {
            SqlitePreferenceStore progress(DefaultDatabaseFile());
            progress.SetInt(keys::CURRENT_FLOOR, startFloor);
            progress.SetInt(keys::CURRENT_BUILDING, catalogue::BuildingOfFloor(startFloor));
        }
        std::mutex mutex;
        Chance chance;  // under the mutex
        std::atomic<bool> done{false};

        std::thread player([&] {
            long acted = -1;
            Clock::time_point actedAt{};
            int turn = 0;
            while (!done) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                SDL_Keycode key = SDLK_UNKNOWN;
                {
                    const std::lock_guard lock(mutex);
                    if (chance.key == SDLK_UNKNOWN ||
                        (chance.serial == acted &&
                         Seconds(Clock::now() - actedAt) < RETRY_SECONDS)) {
                        continue;
                    }
                    key = chance.key;
                    acted = chance.serial;
                }
                std::this_thread::sleep_for(std::chrono::duration<double>(
                    REACTION_SECONDS + (1.0 / 60.0) * (turn++ % 7) / 7.0));
                actedAt = Clock::now();
                PushKey(key);
            }
        });

        // The main thread's own record, read only there.
        std::vector<double> gaps;   // a slide frame's start from the frame before's
        std::vector<double> works;  // a slide frame's start to its picture handed over
        Clock::time_point last{};
        Clock::time_point began{};
        bool sliding = false;  // this frame began while a move was under way
        bool wasMoving = false;
        int slides = 0;
        int floorsPlayed = 0;
        int floor = -1;
        std::size_t moves = 0;  // on this floor
        glm::vec3 cleanerAt{};
        int still = 0;
        long serial = 0;
        SDL_Keycode offered = SDLK_UNKNOWN;

        DesktopOptions options;
        options.floorsFile = ShippedFloorsFile();
        options.width = WIDTH;
        options.height = HEIGHT;
        options.seed = 1;
        options.quitAfter = PLAY_SECONDS;
        options.beforeFrame = [&](const WindowFrame& frame) {
            began = Clock::now();
            const bool moving = SwipeController::isMoving;
            sliding = moving;
            if (moving && last != Clock::time_point{}) {
                gaps.push_back(Seconds(began - last));
            }
            last = began;
            if (moving && !wasMoving) {
                ++slides;
                ++moves;
            }
            wasMoving = moving;
            const int now = frame.runtime.GetPlatform().preferences.GetInt(keys::CURRENT_FLOOR);
            if (now != floor) {
                floorsPlayed += floor >= 0 ? 1 : 0;
                floor = now;
                moves = 0;
            }
            // Only off a slide: the questions walk the floor.
            SDL_Keycode key = SDLK_UNKNOWN;
            if (!moving) {
                const GameScene& game = frame.scene;
                const glm::vec3 at = game.cleaner->GetTransform().Position();
                still = at == cleanerAt ? still + 1 : 0;
                cleanerAt = at;
                const bool ready =
                    ButtonHandler::PlayPressed && CleanerController::startTheGame &&
                    SwipeController::acceptInput && still >= 3 &&
                    frame.runtime.GetPlatform().preferences.GetInt(keys::CURRENT_LEVEL) == floor;
                auto tappable = [&](std::string_view name) {
                    auto it = game.uiButtons.find(std::string(name));
                    return it != game.uiButtons.end() && IsTappable(*it->second);
                };
                if (tappable(names::NEXT_BUTTON) ||
                    (!ButtonHandler::PlayPressed && tappable(names::PLAY_BUTTON))) {
                    key = SDLK_RETURN;
                } else if (auto way = ways.find(floor);
                           ready && way != ways.end() && moves < way->second.swipes.size()) {
                    const GridCell cell = game.swipe->CurrentPosition();
                    if (cell.row > 0 && cell.column > 0) {
                        key = KeyOf(way->second.swipes[moves]);
                    }
                }
            }
            if (key != offered || key == SDLK_UNKNOWN) {
                ++serial;
            }
            offered = key;
            const std::lock_guard lock(mutex);
            chance = {key, serial};
        };
        options.afterDraw = [&](const WindowFrame&) {
            if (sliding) {
                works.push_back(Seconds(Clock::now() - began));
            }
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
            state.SkipWithError("no slide was seen: the cleaner never moved");
            return;
        }
        const auto late =
            std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > LATE_SECONDS; });
        state.counters["slides"] = slides;
        state.counters["floors"] = floorsPlayed;
        state.counters["frames"] = static_cast<double>(gaps.size());
        state.counters["late_pct"] =
            100.0 * static_cast<double>(late) / static_cast<double>(gaps.size());
        state.counters["gap_ms_p50"] = 1000.0 * Quantile(gaps, 0.5);
        state.counters["gap_ms_p99"] = 1000.0 * Quantile(gaps, 0.99);
        state.counters["gap_ms_max"] = 1000.0 * *std::max_element(gaps.begin(), gaps.end());
        if (!works.empty()) {
            state.counters["draw_ms_p50"] = 1000.0 * Quantile(works, 0.5);
            state.counters["draw_ms_p99"] = 1000.0 * Quantile(works, 0.99);
        }
    }
}
// Floor 1 (the first building, its tutorial) and floor 150 (a tall building).
BENCHMARK(SlideFrames)->Arg(1)->Arg(150)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace telvanor
