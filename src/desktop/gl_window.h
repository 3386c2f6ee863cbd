#pragma once

#include <SDL.h>

#include <iosfwd>
#include <optional>
#include <string>

#include "gl/gl_renderer.h"

namespace telvanor {

// SDL's window with its OpenGL 3.3 core or OpenGL ES 3.0 context, closed in the right order.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;  // the context is OpenGL ES 3.0 (the driver offers no OpenGL 3.3 core)
    // Headless runs leave the GL driver loaded to the end, so that leak reports name Mesa's
    // libraries (which the tests' suppressions cover) rather than unloaded code.
    bool keepDriver = false;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();
};

// Starts SDL's video and opens a window of this size with a current GL context (OpenGL 3.3
// core, or OpenGL ES 3.0 where the driver offers only that): resizable
// and with vertical sync on a display, hidden and fixed for a headless run (the offscreen
// driver). A window never takes a driver that shows nothing (offscreen, dummy): without a
// display it fails. On failure says why on `err` and returns false.
bool OpenWindow(Window& out, int width, int height, bool headless, std::ostream& err);

// A window on a display is never smaller than this either way (a headless one is the size
// asked for).
inline constexpr int MIN_WINDOW_PIXELS = 320;

// How the game's picture smooths its edges in the current context (Smoothing):
// 4 samples a pixel; but a window on a software rasteriser (llvmpipe, softpipe, SwiftShader),
// which would draw a third as many frames multisampled, gets no samples and soft edges while
// it has at most SOFT_EDGES_UP_TO_PIXELS pixels, where it can afford them; a `still` picture
// (taken headless, not against the clock) gets 4 samples everywhere. TELVANOR_SAMPLES=N in
// the environment asks for N samples (at most 16) instead, and 0 for hard edges. Nothing
// after saying why on `err` when TELVANOR_SAMPLES is not such a number.
std::optional<Smoothing> SmoothingFor(bool still, std::ostream& err);
inline constexpr long SOFT_EDGES_UP_TO_PIXELS = 1'000'000;

// The display the window goes to, as its variable says ("DISPLAY=:0"), for messages.
std::string DisplayName();

// Sets the offscreen video driver and the silent audio driver for a headless run.
void UseHeadlessDrivers();

}  // namespace telvanor
