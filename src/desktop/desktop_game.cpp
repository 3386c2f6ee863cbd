#include "desktop/desktop_game.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "content/floors_file.h"
#include "content/scene_builder.h"
#include "core/catalogue.h"
#include "desktop/desktop_services.h"
#include "desktop/gl_renderer.h"
#include "desktop/png_file.h"
#include "desktop/sdl_audio.h"
#include "desktop/sdl_device.h"
#include "desktop/sdl_input.h"
#include "platform/game_object.h"
#include "platform/notification_service.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/recording_services.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"

namespace telvanor {

namespace {

constexpr double HEADLESS_STEP = 1.0 / 60.0;

// SDL's window and GL context, closed in the right order.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window() {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        // Headless runs leave the GL driver loaded to the end, so that leak reports name
        // Mesa's libraries (which the tests' suppressions cover) rather than unloaded code.
        if (!keepDriver) {
            SDL_Quit();
        }
    }
    bool keepDriver = false;
};

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// An empty variable counts as unset, as it does for every X11 and Wayland program.
bool HasDisplay() {
    return IsSet("SDL_VIDEODRIVER") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool OpenWindow(Window& out, const DesktopOptions& options, bool headless, std::ostream& err) {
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
    out.window = SDL_CreateWindow("Telvanor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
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

// The canvas button under a lifted touch, topmost first, that is active and interactable.
Button* ButtonAt(const GameObject& canvas, glm::vec2 canvasPoint) {
    std::vector<GameObject*> objects = Scene::ActiveDescendants(canvas);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Button* button = (*it)->GetComponent<Button>();
        if (button != nullptr && button->interactable &&
            CanvasRectContains(**it, button->size, canvasPoint)) {
            return button;
        }
    }
    return nullptr;
}

glm::vec2 ToCanvas(const Touch& touch, const Input& input) {
    const float scale = CANVAS_WIDTH / static_cast<float>(std::max(input.ScreenWidth(), 1));
    return {touch.position.x * scale - CANVAS_WIDTH * 0.5f,
            touch.position.y * scale - CANVAS_HEIGHT * 0.5f};
}

glm::vec2 SwipeOf(char letter) {
    switch (letter) {
        case 'L':
            return {-1, 0};
        case 'R':
            return {1, 0};
        case 'U':
            return {0, 1};
        default:
            return {0, -1};
    }
}

// Everything one run owns: the ports, the runtime and its scene, the renderer. The service
// clients are the desktop's when `desktop` is given, else recording ones that keep the calls.
class Game {
  public:
    Game(const DesktopOptions& options, PreferenceStore& store, std::ostream& err,
         DesktopServices* desktop = nullptr)
        : options_(options),
          log_(err),
          audio_(err),
          device_(log_),
          random_(options.screenshot ? 1 : SeededRandom::EntropySeed()),
          platform_{input_,
                    audio_,
                    device_,
                    log_,
                    store,
                    clock_,
                    random_,
                    desktop != nullptr ? desktop->Analytics() : services_.analytics,
                    desktop != nullptr ? desktop->Attribution() : services_.attribution,
                    desktop != nullptr ? desktop->Social() : services_.social,
                    desktop != nullptr ? static_cast<NotificationService&>(desktop->Notifications())
                                       : notifications_} {}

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
        const SDL_Rect view = GlRenderer::ViewIn(width, height);
        int windowWidth = width;
        SDL_GetWindowSize(window, &windowWidth, nullptr);
        input_.SetView(view,
                       static_cast<float>(width) / static_cast<float>(std::max(windowWidth, 1)));
        for (const Touch& touch : input_.LiftedThisFrame()) {
            if (scene_.canvas != nullptr) {
                if (Button* button = ButtonAt(*scene_.canvas, ToCanvas(touch, input_))) {
                    button->Click();
                }
            }
        }
        runtime_.RunFrame(time);
        renderer_->Draw(runtime_, scene_.mainCamera, scene_.canvas, width, height);
    }

    const GlRenderer& Renderer() const { return *renderer_; }
    void MakeRenderer() { renderer_ = std::make_unique<GlRenderer>(); }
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
    RecordingServices services_;  // without desktop services the calls stay local
    RecordingNotificationService notifications_;
    Platform platform_;
    Runtime runtime_;
    GameScene scene_;
    std::unique_ptr<GlRenderer> renderer_;
};

int RunHeadless(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Window window;
    window.keepDriver = true;
    if (!OpenWindow(window, options, true, err)) {
        return 1;
    }
    MemoryPreferenceStore store;
    if (options.floor) {
        store.SetInt("currentFloor", *options.floor);
        store.SetInt("currentBuilding", catalogue::BuildingOfFloor(*options.floor));
    }
    std::ostringstream quiet;  // the development log of a picture run is not wanted
    Game game(options, store, quiet);
    try {
        game.MakeRenderer();
    } catch (const std::exception& e) {
        err << "telvanor: " << e.what() << '\n';
        return 1;
    }
    if (!game.Build(err)) {
        return 1;
    }
    int frame = 0;
    auto runFor = [&](double seconds) {
        const int frames = static_cast<int>(seconds / HEADLESS_STEP + 0.5);
        for (int i = 0; i < frames; ++i, ++frame) {
            game.GetInput().BeginFrame();
            game.Frame(frame * HEADLESS_STEP, options.width, options.height, window.window);
        }
    };
    double left = options.seconds;
    if (options.pressPlay) {
        runFor(3.0);
        left -= 3.0;
        // A tap on Play, as a finger would make it.
        const SDL_Rect view = GlRenderer::ViewIn(options.width, options.height);
        const float s = static_cast<float>(view.w) / CANVAS_WIDTH;
        const float x = static_cast<float>(view.x) + (540.0f + 0.0f) * s;
        const float y = static_cast<float>(view.y) + (960.0f + 625.0f) * s;
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(x);
        event.button.y = static_cast<int>(y);
        game.GetInput().BeginFrame();
        game.GetInput().HandleEvent(event);
        game.Frame(frame * HEADLESS_STEP, options.width, options.height, window.window);
        ++frame;
        event.type = SDL_MOUSEBUTTONUP;
        game.GetInput().BeginFrame();
        game.GetInput().HandleEvent(event);
        game.Frame(frame * HEADLESS_STEP, options.width, options.height, window.window);
        ++frame;
        runFor(2.0);
        left -= 2.0;
    }
    for (char letter : options.swipes) {
        game.GetInput().BeginFrame();
        game.GetInput().QueueSwipe(SwipeOf(letter));
        game.Frame(frame * HEADLESS_STEP, options.width, options.height, window.window);
        ++frame;
        runFor(1.0);
        left -= 1.0;
    }
    if (left > 0.0) {
        runFor(left);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(options.width * options.height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, options.width, options.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads from the bottom row up; the file starts at the top.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t stride = static_cast<std::size_t>(options.width) * 4;
    for (int y = 0; y < options.height; ++y) {
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
            flipped.begin() + static_cast<std::ptrdiff_t>((options.height - 1 - y) * stride));
    }
    if (!WritePng(*options.screenshot, options.width, options.height, flipped)) {
        err << "telvanor: cannot write " << options.screenshot->string() << '\n';
        return 1;
    }
    // Beside the picture: where each window's centre is in it and which look it has.
    std::filesystem::path probeFile = *options.screenshot;
    probeFile += ".windows";
    std::ofstream probes(probeFile);
    for (const auto& probe : game.Renderer().ProbeWindows(options.width, options.height)) {
        probes << static_cast<int>(probe.pixel.x) << ' ' << static_cast<int>(probe.pixel.y) << ' '
               << probe.look << '\n';
    }
    out << "saved " << options.screenshot->string() << " after " << frame << " frames\n";
    return 0;
}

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
    if (!OpenWindow(window, options, false, err)) {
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
    Game game(options, services->Preferences(), err, services.get());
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
        return RunHeadless(options, out, err);
    }
    return RunWindowed(options, out, err);
}

}  // namespace telvanor
