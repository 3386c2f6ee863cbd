#include "desktop/desktop_game.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "desktop/desktop_services.h"
#include "desktop/gl_window.h"
#include "desktop/headless_shot.h"
#include "desktop/sdl_audio.h"
#include "desktop/sdl_device.h"
#include "desktop/sdl_input.h"
#include "desktop/sdl_text.h"
#include "gl/gl_renderer.h"
#include "levels/floors_file.h"
#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "render/scene_looks.h"
#include "scene/scene_builder.h"
#include "storage/data_location.h"

namespace telvanor {

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// An empty variable counts as unset, as it does for every X11 and Wayland program.
bool HasDisplay() {
    return IsSet("SDL_VIDEODRIVER") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// Everything one run in the window owns: the ports, the runtime and its scene, the renderer.
// The progress and the service clients are the desktop's.
class Game {
  public:
    Game(const DesktopOptions& options, DesktopServices& desktop, std::ostream& err)
        : options_(options),
          log_(err),
          audio_(err),
          device_(log_),
          random_(SeededRandom::EntropySeed()),
          platform_{input_,
                    audio_,
                    device_,
                    log_,
                    desktop.Preferences(),
                    clock_,
                    random_,
                    desktop.Analytics(),
                    desktop.Attribution(),
                    desktop.Social(),
                    desktop.Notifications()} {}

    bool Build(std::ostream& err) {
        const FloorsFile floors = LoadGameFloors(options_.floorsFile, {});
        if (!floors.Ok()) {
            err << "telvanor: " << floors.errors.front() << '\n';
            return false;
        }
        runtime_.SetPlatform(platform_);
        scene_ = BuildGameScene(runtime_.GetScene(), floors.floors, options_.scene);
        return true;
    }

    // One frame at game time `time` in a drawable area of this size.
    void Frame(double time, int width, int height, SDL_Window* window) {
        const render::PixelRect shown = render::ViewIn(width, height);
        const SDL_Rect view{shown.x, shown.y, shown.width, shown.height};
        int windowWidth = width;
        SDL_GetWindowSize(window, &windowWidth, nullptr);
        input_.SetView(view,
                       static_cast<float>(width) / static_cast<float>(std::max(windowWidth, 1)));
        for (const FrameTouches::Lift& lift : input_.LiftedThisFrame()) {
            if (scene_.canvas != nullptr) {
                if (Button* button =
                        ButtonAt(*scene_.canvas,
                                 ScreenToCanvas(lift.touch.position, input_.ScreenWidth()))) {
                    button->Click();
                }
            }
        }
        runtime_.RunFrame(time);
        renderer_->Draw(looks_.Compose(runtime_, scene_.mainCamera, scene_.canvas, width, height));
    }

    void MakeRenderer() {
        renderer_ = std::make_unique<GlRenderer>(std::make_unique<SdlTextRasteriser>());
    }
    SdlInput& GetInput() { return input_; }
    SdlDevice& GetDevice() { return device_; }
    Runtime& GetRuntime() { return runtime_; }
    GameScene& Scene() { return scene_; }

  private:
    const DesktopOptions& options_;
    SdlInput input_;
    StreamDevelopmentLog log_;
    SdlAudioOutput audio_;
    SdlDevice device_;
    SystemWallClock clock_;
    SeededRandom random_;
    Platform platform_;
    Runtime runtime_;
    GameScene scene_;
    render::SceneLooks looks_;
    std::unique_ptr<GlRenderer> renderer_;
};

void HandleKey(Game& game, SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            game.GetInput().QueueSwipe({-1, 0});
            break;
        case SDLK_RIGHT:
            game.GetInput().QueueSwipe({1, 0});
            break;
        case SDLK_UP:
            game.GetInput().QueueSwipe({0, 1});
            break;
        case SDLK_DOWN:
            game.GetInput().QueueSwipe({0, -1});
            break;
        case SDLK_ESCAPE:
            if (auto it = game.Scene().uiButtons.find("backBtn");
                it != game.Scene().uiButtons.end() && it->second->ActiveInHierarchy()) {
                if (Button* back = it->second->GetComponent<Button>()) {
                    back->Click();
                }
            }
            break;
        default:
            break;
    }
}

int RunWindowed(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    if (!HasDisplay()) {
        err << "telvanor: no display to open the game window on; telvanor sim plays it "
               "headless (telvanor sim --help)\n";
        return 1;
    }
    Window window;
    if (!OpenWindow(window, options.width, options.height, false, err)) {
        return 1;
    }
    std::unique_ptr<DesktopServices> services;
    try {
        services = std::make_unique<DesktopServices>(
            DesktopServiceOptions{DefaultDatabaseFile(), options.collectorAddress}, err);
    } catch (const std::exception& e) {
        err << "telvanor: cannot open the progress file: " << e.what() << '\n';
        return 1;
    }
    Game game(options, *services, err);
    try {
        game.MakeRenderer();
    } catch (const std::exception& e) {
        err << "telvanor: " << e.what() << '\n';
        return 1;
    }
    if (!game.Build(err)) {
        return 1;
    }
    services->StartDelivery();  // after the notification manager cleared the old ones
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    long frames = 0;
    double lastTime = 0.0;
    for (bool running = true; running;) {
        game.GetInput().BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            game.GetDevice().HandleEvent(event);
            game.GetInput().HandleEvent(event);
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                HandleKey(game, event.key.keysym.sym);
            } else if (event.type == SDL_WINDOWEVENT &&
                       (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        event.window.event == SDL_WINDOWEVENT_RESTORED)) {
                game.GetRuntime().SetPaused(event.window.event == SDL_WINDOWEVENT_MINIMIZED);
            }
        }
        // Game time is real time, never going back.
        lastTime = std::max(lastTime,
                            static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency);
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window.window, &width, &height);
        game.Frame(lastTime, width, height, window.window);
        SDL_GL_SwapWindow(window.window);
        ++frames;
        if (options.quitAfter > 0.0 && lastTime >= options.quitAfter) {
            running = false;
        }
    }
    // Leaving the game is the last pause of the run: the reminder is set from now.
    game.GetRuntime().SetPaused(true);
    if (options.quitAfter > 0.0) {
        out << frames << " frames in " << lastTime
            << " s: " << static_cast<double>(frames) / lastTime << " frames per second\n";
    }
    return 0;
}

}  // namespace

int RunDesktopGame(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    if (options.screenshot) {
        return RunScreenshot(options, out, err);
    }
    return RunWindowed(options, out, err);
}

}  // namespace telvanor
