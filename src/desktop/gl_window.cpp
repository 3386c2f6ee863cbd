#include "desktop/gl_window.h"

#include <cstdlib>
#include <ostream>

namespace telvanor {

Window::~Window() {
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

void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool OpenWindow(Window& out, int width, int height, bool headless, std::ostream& err) {
    out.keepDriver = headless;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (headless ? 0 : SDL_INIT_GAMECONTROLLER)) !=
        0) {
        err << "telvanor: cannot start the display (" << SDL_GetError()
            << "); the game can run without one: telvanor sim --help\n";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags =
        SDL_WINDOW_OPENGL | (headless ? 0u : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    out.window = SDL_CreateWindow("Telvanor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
    if (out.window == nullptr) {
        err << "telvanor: cannot open a window: " << SDL_GetError() << '\n';
        return false;
    }
    out.context = SDL_GL_CreateContext(out.window);
    if (out.context == nullptr) {
        err << "telvanor: cannot create an OpenGL 3.3 context: " << SDL_GetError() << '\n';
        return false;
    }
    if (!headless && SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
    return true;
}

}  // namespace telvanor
