/*
 * Brings up SDL video and a window with a current GL context, and chooses how the picture's edges
 * are smoothed. UseHeadlessDrivers has to run before a headless OpenWindow, because SDL reads
 * those variables when it starts. OpenWindow fills the caller's Window step by step and returns
 * early on failure, leaving its destructor to release whatever was reached. SmoothingFor may ask
 * the current context for its renderer, so it belongs after OpenWindow.
 */
#include "desktop/gl_window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/echo_text.h"

namespace telvanor {

Window::~Window() {
    // The context goes before the window it was made for, and SDL itself last. The null checks let
    // a Window that was only partly opened be destroyed too.
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    if (!keepDriver) {
        SDL_Quit();
    }
}

std::string DisplayName() {
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset. With both set, the Wayland one is reported.
        if (value != nullptr && *value != '\0') {
            return std::string(variable) + "=" + value;
        }
    }
    return "no DISPLAY or WAYLAND_DISPLAY";
}

std::optional<Smoothing> SmoothingFor(bool still, std::ostream& err) {
    constexpr int SMOOTH = 4;
    constexpr int MOST = 16;
    if (const char* asked = std::getenv("TELVANOR_SAMPLES"); asked != nullptr) {
        const std::string_view text(asked);
        // The checks run before std::stoi, which throws on text without digits, and two digits
        // cannot overflow it. So "16" passes, "17" is over the limit, "-1" fails the digit test
        // and "004" is too long. A variable set but empty is refused too, not taken as unset.
        if (text.empty() || text.size() > 2 ||
            !std::all_of(text.begin(), text.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            std::stoi(std::string(text)) > MOST) {
            err << "telvanor: TELVANOR_SAMPLES is a number of samples a pixel from 0 to " << MOST
                << ", not \"" << EchoText(text) << "\"\n";
            return std::nullopt;
        }
        return Smoothing{std::stoi(std::string(text)), 0};
    }
    if (still) {
        return Smoothing{SMOOTH, 0};
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A null name becomes an empty string, which matches no software renderer and so gets the
    // multisampled default.
    std::string renderer = name != nullptr ? name : "";
    std::transform(renderer.begin(), renderer.end(), renderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader"}) {
        if (renderer.find(software) != std::string::npos) {
            return Smoothing{0, SOFT_EDGES_UP_TO_PIXELS};
        }
    }
    return Smoothing{SMOOTH, 0};
}

void UseHeadlessDrivers() {
    // The last argument, 1, replaces a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool OpenWindow(Window& out, int width, int height, bool headless, std::ostream& err) {
    // Set before anything can fail, so the destructor knows on every early return whether to call
    // SDL_Quit.
    out.keepDriver = headless;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (headless ? 0 : SDL_INIT_GAMECONTROLLER)) !=
        0) {
        err << "telvanor: cannot open the display (" << SDL_GetError()
            << "); telvanor sim plays the game headless (telvanor sim --help)\n";
        return false;
    }
    if (!headless) {
        // SDL falls back to drivers that show nothing when the display cannot be reached: a
        // game nobody sees would run on and hold the progress file.
        const std::string_view driver =
            SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            err << "telvanor: cannot open the display (" << DisplayName()
                << "); telvanor sim plays the game headless (telvanor sim --help)\n";
            return false;
        }
    }
    const Uint32 flags =
        SDL_WINDOW_OPENGL | (headless ? 0u : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    // OpenGL 3.3 core first, then OpenGL ES 3.0, which phone drivers offer: the window is made
    // afresh for each, since SDL picks the driver library (GLX or EGL) for the profile when the
    // window is made.
    struct Api {
        const char* name;
        int profile;
        int minor;
        bool es;
    };
    std::string why;
    for (const Api& api : {Api{"OpenGL 3.3", SDL_GL_CONTEXT_PROFILE_CORE, 3, false},
                           Api{"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 0, true}}) {
        // SDL keeps GL attributes between windows, so the second attempt starts from the defaults
        // rather than from the first one's requests.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, api.minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, api.profile);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        out.window = SDL_CreateWindow("Telvanor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
        if (out.window == nullptr) {
            // Both attempts' reasons are gathered, joined by "; ", and printed only if neither API
            // yields a context.
            why += std::string(why.empty() ? "" : "; ") + api.name + ": " + SDL_GetError();
            continue;
        }
        out.context = SDL_GL_CreateContext(out.window);
        if (out.context != nullptr) {
            out.es = api.es;
            break;
        }
        why += std::string(why.empty() ? "" : "; ") + api.name + ": " + SDL_GetError();
        SDL_DestroyWindow(out.window);
        // Cleared so that the destructor does not destroy the same window again when the next
        // attempt fails as well.
        out.window = nullptr;
    }
    if (out.context == nullptr) {
        err << "telvanor: the game needs OpenGL 3.3 or OpenGL ES 3.0, and the display offers "
               "neither ("
            << why << ")\n";
        return false;
    }
    if (!headless) {
        // Below 320 pixels either way the labels would be too small to read: the window
        // keeps at least that size.
        SDL_SetWindowMinimumSize(out.window, MIN_WINDOW_PIXELS, MIN_WINDOW_PIXELS);
        // A smaller request is raised one side at a time: 200 x 500 opens as 320 x 500.
        if (width < MIN_WINDOW_PIXELS || height < MIN_WINDOW_PIXELS) {
            SDL_SetWindowSize(out.window, std::max(width, MIN_WINDOW_PIXELS),
                              std::max(height, MIN_WINDOW_PIXELS));
        }
    }
    // -1 asks for adaptive sync, which swaps a late frame at once. Where the driver refuses it,
    // ordinary vertical sync is requested instead.
    if (!headless && SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
    return true;
}

}  // namespace telvanor
