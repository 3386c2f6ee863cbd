#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "scene/scene_builder.h"

struct SDL_Window;

namespace telvanor {

class Runtime;

// What a test's frame hook sees of the window's game.
struct WindowFrame {
    double time;  // the game clock of the coming frame's start
    SDL_Window* window;
    Runtime& runtime;
    GameScene& scene;
};
// The most swipes the headless shortcut makes: a second each, so a quarter of an hour of game
// time, far more than a picture needs; more is surely a mistake and would run for hours.
inline constexpr std::size_t MAX_SHORTCUT_SWIPES = 1000;

// How the desktop game is started: in a window on the player's display, or headless to
// take one picture of what the window would show after a scripted run.
struct DesktopOptions {
    std::filesystem::path floorsFile;  // the shipped floors file
    SceneSettings scene;               // the privacy page and the services' settings
    std::string collectorAddress;      // windowed: where the analytics outbox is sent
    int width = 540;
    int height = 960;
    // When set, the run is headless (offscreen video, dummy audio, progress kept in memory)
    // and ends by saving the last frame here as a PNG file.
    std::optional<std::filesystem::path> screenshot;
    bool probes = false;  // with the screenshot, the windows' and the cleaner's places
    // Headless only: the sim script run before the picture is taken (docs/sim.md; "-" reads
    // standard input); without one, the script the shortcuts below make.
    std::optional<std::filesystem::path> script;
    // Headless only: the floor the progress starts on; and the shortcuts: whether Play is
    // tapped once the camera reaches the home screen, the swipes ("LRUD") made one a second
    // after that (at most MAX_SHORTCUT_SWIPES), and the game seconds run before the picture is
    // taken.
    std::optional<int> floor;
    bool pressPlay = false;
    std::string swipes;
    double seconds = 4.0;
    // Windowed only: stop after this many seconds (for measuring), 0 runs until closed.
    double quitAfter = 0.0;
    // Windowed, for tests: runs before each frame reads its events, with the game as it
    // stands; it may push SDL events (a touch screen's fingers, which a test display lacks).
    std::function<void(const WindowFrame&)> beforeFrame;
    // Windowed, for tests: the game's random seed (the dirt on the windows), rather than one
    // from the system's entropy.
    std::optional<std::uint64_t> seed;
    // Windowed, for tests: runs after a frame is drawn and before it is shown, with its GL
    // context current (a test reads the picture here).
    std::function<void(const WindowFrame&)> afterDraw;
    // Windowed: the development log's debug lines go to standard error too (warnings always
    // do); TELVANOR_LOG=debug does the same.
    bool verbose = false;
};

// Runs the game on SDL and OpenGL; returns the process exit status.
int RunDesktopGame(const DesktopOptions& options, std::ostream& out, std::ostream& err);

}  // namespace telvanor
