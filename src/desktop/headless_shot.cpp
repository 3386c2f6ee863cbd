#include "desktop/headless_shot.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "desktop/gl_window.h"
#include "desktop/png_file.h"
#include "desktop/sdl_text.h"
#include "gl/gl_renderer.h"
#include "gl/translated_text.h"
#include "levels/floors_file.h"
#include "platform/user_files.h"
#include "render/scene_looks.h"
#include "rules/catalogue.h"
#include "sim/sim_runner.h"
#include "sim/sim_script.h"
#include "sim/sim_session.h"

namespace telvanor {

namespace {

// Pictures are taken on a fixed day, so that one script always gives the same picture.
constexpr std::int64_t PICTURE_EPOCH = 1709294400;  // 2024-03-01 12:00:00 UTC
constexpr int FRAMES_PER_SECOND = 60;
constexpr double HOME_FLIGHT_SECONDS = 3.0;
constexpr double TRAVEL_SECONDS = 2.0;
constexpr int SWIPE_FRAMES = 7;

const char* SwipeWord(char letter) {
    switch (letter) {
        case 'L':
            return "left";
        case 'R':
            return "right";
        case 'U':
            return "up";
        default:
            return "down";
    }
}

// The script's text and the name its errors go under; false after saying why it cannot be
// read.
bool ScriptText(const DesktopOptions& options, std::string& name, std::string& text,
                std::ostream& err) {
    if (!options.script) {
        name = "--play/--swipes";
        text = ShortcutScript(options);
        return true;
    }
    name = SimScriptName(options.script->string());
    std::optional<std::string> read =
        ReadSimScriptSource(options.script->string(), "telvanor play", err);
    if (!read) {
        return false;
    }
    text = std::move(*read);
    return true;
}

bool SavePicture(const DesktopOptions& options, const render::SceneLooks& looks,
                 std::ostream& err) {
    const std::filesystem::path& file = *options.screenshot;
    if (const std::optional<std::string> problem = WritePng(
            file, options.width, options.height, ReadWindow(options.width, options.height))) {
        err << "telvanor play: cannot write " << EchoPath(file) << ": " << *problem << '\n';
        return false;
    }
    // A picture written into a pipe or a device (/dev/stdout) has no folder of its own to put
    // files beside it in.
    std::error_code noStatus;
    if (std::filesystem::symlink_status(file, noStatus).type() !=
        std::filesystem::file_type::regular) {
        return true;
    }
    if (!options.probes) {
        return true;
    }
    // Beside the picture, when asked for: where each window's centre is in it and which look
    // it has...
    std::ostringstream probes;
    for (const auto& probe : looks.ProbeWindows()) {
        probes << static_cast<int>(probe.pixel.x) << ' ' << static_cast<int>(probe.pixel.y) << ' '
               << probe.look << '\n';
    }
    // ...and where the cleaner is drawn: his window's rectangle, his rope hand, the rope's top.
    std::ostringstream cleaner;
    for (const auto& probe : looks.ProbeCleaner()) {
        auto point = [&cleaner](const char* name, glm::vec2 at) {
            cleaner << name << ' ' << static_cast<int>(at.x) << ' ' << static_cast<int>(at.y);
        };
        point("window", probe.window);
        cleaner << ' ' << static_cast<int>(probe.windowHalf.x) << ' '
                << static_cast<int>(probe.windowHalf.y) << '\n';
        point("hand", probe.hand);
        cleaner << '\n';
        point("ropeTop", probe.ropeTop);
        cleaner << '\n' << "crane " << (probe.crane ? 1 : 0) << '\n';
    }
    for (const auto& [suffix, text] :
         {std::pair{".windows", probes.str()}, std::pair{".cleaner", cleaner.str()}}) {
        std::filesystem::path beside = file;
        beside += suffix;
        if (const std::optional<std::string> problem = WriteFileReplacing(beside, text)) {
            err << "telvanor play: cannot write " << EchoPath(beside) << ": " << *problem << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> ReadWindow(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads from the bottom row up; the file starts at the top.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                    flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    }
    return flipped;
}

std::string ShortcutScript(const DesktopOptions& options) {
    std::ostringstream script;
    double left = options.seconds;
    if (options.pressPlay) {
        script << "wait " << HOME_FLIGHT_SECONDS << "\npress play\nwait " << TRAVEL_SECONDS << '\n';
        left -= HOME_FLIGHT_SECONDS + TRAVEL_SECONDS;
    }
    for (char letter : options.swipes) {
        script << "swipe " << SwipeWord(letter) << "\nframes " << FRAMES_PER_SECOND - SWIPE_FRAMES
               << '\n';
        left -= 1.0;
    }
    if (left > 0.0) {
        script << "wait " << left << '\n';
    }
    return script.str();
}

int RunScreenshot(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    if (options.swipes.size() > MAX_SHORTCUT_SWIPES) {
        err << "telvanor play: --swipes takes at most " << MAX_SHORTCUT_SWIPES << " swipes, not "
            << options.swipes.size() << '\n';
        return SIM_EXIT_BAD_INPUT;
    }
    std::string name;
    std::string text;
    if (!ScriptText(options, name, text, err)) {
        return SIM_EXIT_BAD_INPUT;
    }
    const SimScript script = ParseSimScript(text);
    if (script.error) {
        err << name << ':' << *script.error << '\n';
        return SIM_EXIT_BAD_INPUT;
    }
    FloorsFile floors = LoadGameFloors(options.floorsFile, {});
    if (!floors.Ok()) {
        err << floors.errors.front() << '\n';
        return SIM_EXIT_BAD_INPUT;
    }

    UseHeadlessDrivers();
    Window window;
    if (!OpenWindow(window, options.width, options.height, true, err)) {
        return SIM_EXIT_FAILED;
    }
    // A picture has the time for smooth edges on any GL.
    const std::optional<Smoothing> smoothing = SmoothingFor(true, err);
    if (!smoothing) {
        return SIM_EXIT_BAD_INPUT;
    }
    render::SceneLooks looks;
    std::unique_ptr<GlRenderer> renderer;
    try {
        renderer = std::make_unique<GlRenderer>(
            std::make_unique<TranslatedText>(std::make_unique<SdlTextRasteriser>()), *smoothing);
    } catch (const std::exception& e) {
        err << "telvanor: " << EchoMessage(e.what()) << '\n';
        return SIM_EXIT_FAILED;
    }

    SimOptions sim;
    sim.fps = FRAMES_PER_SECOND;
    sim.seed = 1;
    sim.now = PICTURE_EPOCH;
    // The game's screen is the 9:16 view inside the window, as the window's input reports it.
    const render::PixelRect view = render::ViewIn(options.width, options.height);
    sim.screenWidth = view.width;
    sim.screenHeight = view.height;
    sim.canvasEdges = render::CanvasEdgesIn(options.width, options.height);
    if (options.floor) {
        sim.prefs = {{"currentFloor", *options.floor},
                     {"currentBuilding", catalogue::BuildingOfFloor(*options.floor)}};
    }
    sim.floors = std::move(floors.floors);
    sim.out = &out;
    // The picture is the state at the script's end, and the renderer draws a frame from the
    // scene and the clock alone: only that frame is drawn, so a script of any length takes the
    // same memory and a few frames' time.
    auto draw = [&](SimSession& session) {
        renderer->Draw(looks.Compose(session.GetRuntime(), session.Game().mainCamera,
                                     session.Game().canvas, options.width, options.height));
    };
    try {
        SimSession session(std::move(sim));
        std::ostringstream why;
        const int status = RunSimScript(session, script, out, why);
        if (status != SIM_EXIT_OK) {
            err << name << ':' << why.str();
            return status;
        }
        draw(session);
        if (!SavePicture(options, looks, err)) {
            return SIM_EXIT_FAILED;
        }
        out << "saved " << options.screenshot->string() << " after " << session.FramesRun()
            << " frames\n";
    } catch (const std::exception& e) {
        err << "telvanor play: the game stopped with an error: " << EchoMessage(e.what()) << '\n';
        return SIM_EXIT_FAILED;
    }
    return SIM_EXIT_OK;
}

}  // namespace telvanor
