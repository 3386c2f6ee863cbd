#pragma once
// What the benchmarks of the real window loop share: a key pressed as a player presses it,
// and the window's run set up apart from the player's own (no sound, data and settings in a
// folder of the benchmark's own).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace telvanor {

// A key pressed and let go, pushed into SDL's queue from any thread.
inline void PushKey(SDL_Keycode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

// Sets the window's run up on the X display `scripts/bench SUBCOMMAND` starts, with no sound
// and the game's data and settings in a new folder named after `name` and this process, which
// it returns; without a display the benchmark is skipped and there is none.
inline std::optional<std::filesystem::path> PrepareWindowRun(benchmark::State& state,
                                                             const std::string& subcommand,
                                                             const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError(("no display: run it as scripts/bench " + subcommand).c_str());
        return std::nullopt;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    return data;
}

}  // namespace telvanor
