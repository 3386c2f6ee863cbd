#include "desktop/desktop_game.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_icon.h"
#include "desktop/desktop_controls.h"
#include "desktop/desktop_services.h"
#include "desktop/gl_window.h"
#include "desktop/headless_shot.h"
#include "desktop/message_text.h"
#include "desktop/sdl_audio.h"
#include "desktop/sdl_device.h"
#include "desktop/sdl_input.h"
#include "desktop/sdl_text.h"
#include "gl/gl_renderer.h"
#include "gl/translated_text.h"
#include "host/frame_pacer.h"
#include "host/host_game.h"
#include "host/presenting.h"
#include "levels/floors_file.h"
#include "platform/echo_text.h"
#include "platform/game_object.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "render/frame.h"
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

// A finger or the mouse button going down or up, a key (not its repeats) or a controller's
// button going down: input the game answers, which FramePacer lets in at once (a mouse or a
// stick moving waits for the display's pace).
bool IsPressOrLift(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        case SDL_KEYDOWN:
            return event.key.repeat == 0;
        default:
            return false;
    }
}

// Whether a press or a lift waits in SDL's queue.
bool PressOrLiftQueued() {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERDOWN, SDL_FINGERUP,
                              SDL_KEYDOWN, SDL_CONTROLLERBUTTONDOWN}) {
        if (SDL_HasEvent(type) == SDL_TRUE) {
            return true;
        }
    }
    return false;
}

// Sleeps until the pacer's next turn is due, or, once an event has come in, until it may run
// for it (FramePacer::DueWithInput). Returns whether an event woke it; that event is taken
// from the queue into `event`, for the next turn to read first. (Waiting with no event to
// fill, SDL 2.26 leaves a marker in its queue that makes the next SDL_PollEvent find nothing,
// so the events that woke the loop were read a frame late.)
template <typename Clock>
bool WaitForNextTurn(const FramePacer& pacer, const Clock& now, SDL_Event& event) {
    const double ahead = pacer.Due() - now();
    if (ahead <= 0.001 || SDL_WaitEventTimeout(&event, static_cast<int>(ahead * 1000.0)) == 0) {
        return false;
    }
    // Rounded up, so that input never brings a turn in before its time (a turn woken a
    // millisecond early counts its next period from there).
    const double soonest = pacer.DueWithInput(IsPressOrLift(event) || PressOrLiftQueued()) - now();
    if (soonest > 0.0) {
        SDL_Delay(static_cast<Uint32>(std::ceil(soonest * 1000.0)));
    }
    return true;
}

// Everything one run in the window owns: the ports, the runtime and its scene, the renderer.
// The progress and the service clients are the desktop's.
class Game {
  public:
    Game(const DesktopOptions& options, DesktopServices& desktop, std::ostream& err, bool verbose)
        : options_(options),
          log_(err, verbose),
          audio_(err, verbose),
          device_(log_),
          random_(options.seed.value_or(SeededRandom::EntropySeed())),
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
        if (const std::string problem = host_.Build(options_.floorsFile, options_.scene);
            !problem.empty()) {
            err << "telvanor: " << problem << '\n';
            return false;
        }
        return true;
    }

    // One turn of the loop (HostGame::Turn) in a drawable area of this size, its frames at
    // `clock()`, drawn and shown when `shown` and the picture changed (see Presenting);
    // `answer`: the turn read a press or a lift. Returns whether it drew.
    template <typename Clock>
    bool Turn(Clock&& clock, int width, int height, SDL_Window* window, bool shown, bool answer) {
        int windowWidth = width;
        SDL_GetWindowSize(window, &windowWidth, nullptr);
        // The canvas's controls keep to the window's edges (a desktop has no safe area).
        const DrawingArea area{
            width, height, static_cast<float>(width) / static_cast<float>(std::max(windowWidth, 1)),
            shown};
        const render::Frame* frame = host_.Turn(clock, area, answer);
        if (frame == nullptr) {
            return false;
        }
        renderer_->Draw(*frame);
        if (options_.afterDraw) {
            options_.afterDraw(
                {host_.GetRuntime().Clock().Time(), window, host_.GetRuntime(), host_.Scene()});
        }
        SDL_GL_SwapWindow(window);
        return true;
    }

    // The button the focus ring stands on in the frames to come, nullptr for none.
    void SetFocus(const GameObject* button) { host_.SetFocus(button); }
    // The player did something: the idle pace ends for a while.
    void NoteInput(double time) { host_.NoteInput(time); }
    bool Idle(double time) const { return host_.Idle(time); }
    // The window's content may be lost (shown again, uncovered, resized): draw the next frame.
    void Redraw() { host_.Redraw(); }

    void MakeRenderer(Smoothing smoothing) {
        renderer_ = std::make_unique<GlRenderer>(
            std::make_unique<TranslatedText>(std::make_unique<SdlTextRasteriser>()), smoothing);
    }
    SdlInput& GetInput() { return input_; }
    SdlDevice& GetDevice() { return device_; }
    Runtime& GetRuntime() { return host_.GetRuntime(); }
    GameScene& Scene() { return host_.Scene(); }

  private:
    const DesktopOptions& options_;
    SdlInput input_;
    StreamDevelopmentLog log_;
    SdlAudioOutput audio_;
    SdlDevice device_;
    SystemWallClock clock_;
    SeededRandom random_;
    Platform platform_;
    HostGame host_{platform_, input_};
    std::unique_ptr<GlRenderer> renderer_;
};

bool IsPlayerInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

// Whether the run's debug lines go to standard error: `--verbose`, or TELVANOR_LOG=debug.
bool VerboseLog(const DesktopOptions& options) {
    const char* level = std::getenv("TELVANOR_LOG");
    return options.verbose || (level != nullptr && std::string_view(level) == "debug");
}

void SetWindowIcon(SDL_Window* window) {
    constexpr int SIZE = 64;
    std::vector<std::uint8_t> pixels = PaintAppIcon(SIZE);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), SIZE, SIZE, 32, SIZE * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// The display's frame period, for pacing when the driver does not wait for vertical sync.
double FramePeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return 1.0 / mode.refresh_rate;
    }
    return 1.0 / 60.0;
}

// Ends the run on an error no frame can go on from (the progress could not be saved, say):
// the player sees why in a message box and on standard error.
int StopOnError(SDL_Window* window, std::string_view what, std::ostream& err) {
    const std::string message =
        TrFormat("The game has to close: {reason}", {{"reason", std::string(what)}});
    err << "telvanor: " << EchoMessage(what) << '\n';
    // Wrapped: SDL's box is as wide as its longest line, and a path makes it wider than the
    // screen.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Telvanor", WrapMessage(message).c_str(),
                             window);
    return 1;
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
    SetWindowIcon(window.window);
    std::unique_ptr<DesktopServices> services;
    try {
        services = std::make_unique<DesktopServices>(
            DesktopServiceOptions{DefaultDatabaseFile(), options.collectorAddress}, err);
    } catch (const std::exception& e) {
        err << "telvanor: cannot open the progress file: " << EchoMessage(e.what()) << '\n';
        return 1;
    }
    const std::optional<Smoothing> smoothing = SmoothingFor(false, err);
    if (!smoothing) {
        return 1;
    }
    Game game(options, *services, err, VerboseLog(options));
    try {
        game.MakeRenderer(*smoothing);
    } catch (const std::exception& e) {
        err << "telvanor: " << EchoMessage(e.what()) << '\n';
        return 1;
    }
    if (!game.Build(err)) {
        return 1;
    }
    DesktopControls controls(window.window, game.GetInput(), game.Scene().uiButtons);
    services->StartDelivery();  // after the notification manager closed the shown ones
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency; };
    const double period = FramePeriod(window.window);
    long frames = 0;
    long drawn = 0;  // of the frames, those that changed the picture
    double lastTime = 0.0;
    FramePacer pacer(period);
    SDL_Event waited{};  // the event that woke the loop, when one did
    bool woken = false;
    try {
        for (bool running = true; running;) {
            const double started = now();
            if (options.beforeFrame) {
                options.beforeFrame({now(), window.window, game.GetRuntime(), game.Scene()});
            }
            // The event that woke the loop first, then the others queued.
            SDL_Event event = waited;
            bool taken = woken;
            bool answer = false;  // a press or a lift: the game's frames answer it at once
            while (taken || SDL_PollEvent(&event) != 0) {
                taken = false;
                game.GetDevice().HandleEvent(event);
                game.GetInput().HandleEvent(event);
                // A stick's swipe is answered as a key's; its other moves are not.
                const bool swiped = controls.HandleEvent(event);
                answer = answer || swiped || IsPressOrLift(event);
                if (IsPlayerInput(event)) {
                    game.NoteInput(lastTime);
                } else if (event.type == SDL_WINDOWEVENT &&
                           (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                            event.window.event == SDL_WINDOWEVENT_SHOWN ||
                            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                    game.Redraw();
                }
                if (event.type == SDL_QUIT) {
                    running = false;
                } else if (event.type == SDL_WINDOWEVENT &&
                           (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                            event.window.event == SDL_WINDOWEVENT_RESTORED)) {
                    game.GetRuntime().SetPaused(event.window.event == SDL_WINDOWEVENT_MINIMIZED);
                    if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        services->Paused();
                    }
                }
            }
            game.SetFocus(controls.Focused());
            // The events just read make the turn's touches (HostGame::Turn).
            // Game time is real time, never going back.
            auto clock = [&] {
                lastTime = std::max(lastTime, now());
                return lastTime;
            };
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(window.window, &width, &height);
            const Uint32 flags = SDL_GetWindowFlags(window.window);
            const bool shown = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
            const bool drew = game.Turn(clock, width, height, window.window, shown, answer);
            if (drew) {
                ++drawn;
            }
            ++frames;
            if (options.quitAfter > 0.0 && lastTime >= options.quitAfter) {
                running = false;
            }
            if (!shown) {
                // Nothing is drawn; the game goes on slowly until the window shows again.
                woken = SDL_WaitEventTimeout(&waited, 100) != 0;
                pacer.Restart(now());
                continue;
            }
            // Never faster than the display, whether or not the driver waits for its sync; slower
            // on an idle screen, until the player does something; input comes in at once, but
            // no picture is drawn sooner than a display period after the last (FramePacer).
            pacer.Ran(started, game.Idle(lastTime), woken, drew);
            woken = WaitForNextTurn(pacer, now, waited);
        }
    } catch (const std::exception& e) {
        return StopOnError(window.window, e.what(), err);
    }
    // Leaving the game is the last pause of the run: the reminder is set from now.
    try {
        game.GetRuntime().SetPaused(true);
    } catch (const std::exception& e) {
        return StopOnError(window.window, e.what(), err);
    }
    if (options.quitAfter > 0.0) {
        // Two counts apart: the loop turns once a display frame (less on an idle screen), but
        // draws only a picture that changed.
        out << "in " << lastTime << " s: " << frames << " loop turns ("
            << static_cast<double>(frames) / lastTime << " a second), " << drawn
            << " frames drawn (" << static_cast<double>(drawn) / lastTime << " a second)\n";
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
