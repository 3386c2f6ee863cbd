// One frame of the game's logic with the real scene of all 320 floors, as the headless
// runner steps it (every component tick, due sequence steps, tweens, contacts), idle on the
// game screen and during a move; and the whole game played by the autopilot, game time
// against wall time.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/data_files.h"
#include "core/swipe_controller.h"
#include "levels/floors_file.h"
#include "levels/ways_file.h"
#include "sim/autopilot.h"
#include "sim/sim_session.h"

namespace telvanor {
namespace {

SimOptions ShippedGame() {
    SimOptions options;
    options.floors = ShippedFloorLayouts();
    options.now = 1709294400;
    return options;
}

// A run that has finished floor 1 and come to rest on floor 2, ready for swipes.
void OnTheSecondFloor(SimSession& session, benchmark::State& state) {
    AutoplayOptions first;
    first.throughFloor = 1;
    if (!Autoplay(session, first).ok) {
        state.SkipWithError("floor 1 was not finished");
    }
    session.Wait(3.0);
    session.Press(SimButton::Next);
    session.Wait(10.0);
}

void FrameIdleOnTheGameScreen(benchmark::State& state) {
    SimSession session(ShippedGame());
    OnTheSecondFloor(session, state);
    for (auto _ : state) {
        session.RunFrames(1);
    }
    if (SwipeController::isMoving) {
        state.SkipWithError("the cleaner moved");
    }
}
BENCHMARK(FrameIdleOnTheGameScreen)->Unit(benchmark::kMicrosecond);

// Only the frames in which the cleaner slides are timed; the swipes that start the moves
// are not.
void FrameDuringAMove(benchmark::State& state) {
    SimSession session(ShippedGame());
    OnTheSecondFloor(session, state);
    constexpr std::array<SlideDirection, 4> DIRECTIONS = {
        SlideDirection::Left, SlideDirection::Up, SlideDirection::Right, SlideDirection::Down};
    std::size_t next = 0;
    int swipesWithoutAMove = 0;
    int moves = 0;
    for (auto _ : state) {
        if (!SwipeController::isMoving) {
            ++moves;
        }
        while (!SwipeController::isMoving) {
            if (++swipesWithoutAMove > 8) {
                // The floor is finished, or the cleaner is stuck: on to the next floor.
                session.Wait(3.0);
                session.Press(SimButton::Next);
                session.Wait(10.0);
                swipesWithoutAMove = 0;
            }
            session.Swipe(DIRECTIONS[next++ % DIRECTIONS.size()]);
        }
        swipesWithoutAMove = 0;
        const auto start = std::chrono::steady_clock::now();
        session.RunFrames(1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["moves"] = moves;
}
BENCHMARK(FrameDuringAMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One play of the whole game by the autopilot: every floor, its travels and dialogs.
// Argument 0 as `telvanor sim --autoplay` plays it: the shipped ways file read (and timed),
// each floor's way taken from it; argument 1 without the ways file: the solver finds each
// floor's way as it comes.
void AutoplayTheWholeGame(benchmark::State& state) {
    const bool withWays = state.range(0) == 0;
    const std::filesystem::path waysFile = ShippedWaysFile();
    double game = 0.0;
    double wall = 0.0;
    std::size_t floors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetKnownWays();
        SimOptions options = ShippedGame();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (withWays) {
            WaysFile ways = ReadWaysFile(waysFile);
            if (!ways.Ok()) {
                state.SkipWithError(ways.errors.front().c_str());
                break;
            }
            options.ways = std::move(ways.ways);
        }
        SimSession session(std::move(options));
        const AutoplayResult result = Autoplay(session, {});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += session.GameTime();
        floors = result.floorsPlayed.size();
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
        }
    }
    state.counters["floors"] = static_cast<double>(floors);
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["us_per_frame"] = wall / (game * SimOptions::DEFAULT_FPS) * 1e6;
}
BENCHMARK(AutoplayTheWholeGame)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace telvanor
