// The game in a browser page: the ports on the browser's storage, sound, device and input,
// the WebGL 2 picture, the page's life (hidden, closed) and the test hook
// (window.telvanor.dump, window.telvanor.frames; index.html).
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analytics/service_clients.h"
#include "core/initializer.h"
#include "gl/gl_renderer.h"
#include "gl/translated_text.h"
#include "host/presenting.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "render/scene_looks.h"
#include "web/browser_storage.h"
#include "web/browser_transport.h"
#include "web/stb_text.h"
#include "web/web_audio.h"
#include "web/web_device.h"
#include "web/web_game.h"
#include "web/web_notifications.h"
#include "web/web_outbox.h"
#include "web/web_preference_store.h"
#include "web/web_sender.h"

namespace {

using namespace telvanor;

constexpr const char* CANVAS = "#canvas";
constexpr const char* FLOORS_FILE = "/data/floors.txt";
constexpr const char* FONT_FILE = "/data/Comfortaa-Bold.ttf";
constexpr const char* LOCALE_FOLDER = "/data/locale";

// The browser's languages, the player's first (navigator.languages), comma-separated.
// clang-format off
EM_JS(char*, telvanor_languages, (), {
    const languages = navigator.languages || [navigator.language || ""];
    return allocateUTF8(languages.join(","));
});
// clang-format on

// What the page's live region says, for a screen reader (index.html).
// clang-format off
EM_JS(void, telvanor_say, (const char* text), {
    if (Module["telvanorSay"])
        Module["telvanorSay"](UTF8ToString(text));
});
// clang-format on

// What settings.json beside the page said, as the page checked it (index.html).
// clang-format off
EM_JS(char*, telvanor_setting, (const char* name), {
    const settings = Module["telvanorSettings"] || {};
    const value = settings[UTF8ToString(name)];
    return allocateUTF8(typeof value == "string" ? value : "");
});
// clang-format on

// One line for the player over the game (storage refused, a broken page).
// clang-format off
EM_JS(void, telvanor_notice, (const char* text), {
    if (Module["telvanorNotice"])
        Module["telvanorNotice"](UTF8ToString(text));
});
// clang-format on

// The moment the first frame was drawn, in the page's clock, for the page's figures; the
// page's first screen goes.
// clang-format off
EM_JS(void, telvanor_first_frame, (), {
    Module["telvanorFirstFrame"] = performance.now();
    if (Module["telvanorShown"])
        Module["telvanorShown"]();
});
// clang-format on

// The game screen came or went, for the system Back (page.js).
// clang-format off
EM_JS(void, telvanor_screen_shown, (int game), {
    if (Module["telvanorScreen"])
        Module["telvanorScreen"](game != 0);
});
// clang-format on

// Whether a test asked for a picture that can be read back from the canvas.
// clang-format off
EM_JS(int, telvanor_keeps_picture, (), {
    return Module["telvanorKeepPicture"] ? 1 : 0;
});
// clang-format on

// The screen's safe area as CSS pixels the page leaves out on one side: 0 left, 1 right, 2 top,
// 3 bottom (page.js keeps them from the CSS environment's safe-area insets).
// clang-format off
EM_JS(double, telvanor_safe_inset, (int side), {
    const insets = Module["telvanorSafeArea"];
    return insets ? insets[side] : 0;
});
// clang-format on

// The reason a write was refused, for whoever looks at the console.
// clang-format off
EM_JS(void, telvanor_warn, (const char* text), {
    console.warn("telvanor: " + UTF8ToString(text));
});
// clang-format on

// The catalogue of the first of the browser's languages the page ships; English otherwise.
void UseBrowsersLanguage() {
    char* list = telvanor_languages();
    const std::string text(list);
    std::free(list);
    std::vector<std::string> languages;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        for (std::string& language : LanguagesOfTag(text.substr(start, comma - start))) {
            languages.push_back(std::move(language));
        }
        // English asked for before any shipped language: English it is.
        if (text.compare(start, 2, "en") == 0) {
            break;
        }
        start = comma + 1;
    }
    std::string why;
    UseMessages(LoadMessages(LOCALE_FOLDER, languages, why));
    if (!why.empty()) {
        std::fprintf(stderr, "telvanor: %s\n", why.c_str());
    }
}

std::string Setting(const char* name) {
    char* value = telvanor_setting(name);
    std::string text(value);
    std::free(value);
    return text;
}

// Everything the page owns for one run: the ports, the game, the renderer.
struct Page {
    BrowserStorage storage;
    WebInput input;
    WebAudioOutput audio;
    WebDevice device;
    ConsoleDevelopmentLog log;
    WebPreferenceStore preferences{
        storage, [](const std::string& reason) {
            telvanor_warn(
                ("progress cannot be kept: " + reason + "; the game goes on without saving")
                    .c_str());
            telvanor_notice(Tr("Your progress can't be saved in this browser.").c_str());
        }};
    SystemWallClock clock;
    SeededRandom random{SeededRandom::EntropySeed()};
    WebOutbox outbox{storage, clock};
    OutboxAnalyticsClient analytics{outbox};
    OutboxAttributionClient attribution{outbox};
    OutboxSocialClient social{outbox};
    WebNotificationService notifications;
    BrowserTransport transport;
    WebSender sender{outbox, transport, Setting("collector")};
    Platform platform{input,  audio,     device,      log,    preferences,  clock,
                      random, analytics, attribution, social, notifications};
    WebGame game{platform, input};
    std::unique_ptr<GlRenderer> renderer;
    bool idlePace = false;  // the loop runs on every IDLE_FRAMES-th animation frame
    // A finger or the mouse button went down or up, or a key was pressed, since the last
    // frame: the game's frames answer it at once (HostGame::Turn).
    bool answer = false;
    double start = emscripten_get_now() / 1000.0;
    double lastTime = 0.0;
    std::int64_t frames = 0;
    std::string spoken;  // what the live region says now
    std::int64_t outboxCount = -1;
    int gameScreen = -1;   // as last told to the page: 1 the game screen, 0 the home screen
    bool gaveWay = false;  // another tab plays now: this one's loop stays stopped
    // The time the page's own work of each frame takes (game, looks, GL calls), summed since
    // the figures were last read.
    double workSeconds = 0.0;
    std::int64_t workFrames = 0;
};

Page* page = nullptr;

// The animation frames an idle screen's loop lets go by, of a 60 Hz display: 15 turns a second.
constexpr int IDLE_FRAMES = static_cast<int>(60.0 / Presenting::IDLE_LOOP_FPS);

// The player did something: the display's pace again, at once.
void NoteInput() {
    page->game.NoteInput(page->lastTime);
    if (page->idlePace) {
        page->idlePace = false;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}

// Touch identifiers are small integers in every browser; the mouse and keys have their own.
int FingerOf(const EmscriptenTouchPoint& point) {
    return static_cast<int>(point.identifier % WebInput::MOUSE_FINGER);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* /*data*/) {
    NoteInput();
    page->answer = page->answer || type != EMSCRIPTEN_EVENT_TOUCHMOVE;
    TouchPhase phase = TouchPhase::Moved;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            phase = TouchPhase::Began;
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            phase = TouchPhase::Ended;
            break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            phase = TouchPhase::Cancelled;
            break;
        default:
            break;
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        page->game.HideFocus();
    }
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (point.isChanged) {
            page->input.Put(FingerOf(point), phase, static_cast<float>(point.targetX),
                            static_cast<float>(point.targetY));
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* /*data*/) {
    if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
        return EM_FALSE;
    }
    TouchPhase phase = TouchPhase::Moved;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        phase = TouchPhase::Began;
        page->game.HideFocus();
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        phase = TouchPhase::Ended;
    } else if ((event->buttons & 1) == 0) {
        return EM_FALSE;
    }
    NoteInput();
    page->answer = page->answer || phase != TouchPhase::Moved;
    page->input.Put(WebInput::MOUSE_FINGER, phase, static_cast<float>(event->targetX),
                    static_cast<float>(event->targetY));
    return EM_TRUE;
}

EM_BOOL OnKey(int /*type*/, const EmscriptenKeyboardEvent* event, void* /*data*/) {
    if (event->repeat) {
        return EM_FALSE;
    }
    NoteInput();
    const std::string key = event->key;
    if (key == "ArrowLeft") {
        page->input.QueueSwipe({-1, 0});
    } else if (key == "ArrowRight") {
        page->input.QueueSwipe({1, 0});
    } else if (key == "ArrowUp") {
        page->input.QueueSwipe({0, 1});
    } else if (key == "ArrowDown") {
        page->input.QueueSwipe({0, -1});
    } else if (key == "Escape") {
        page->game.PressBack();
    } else if (key == "Tab") {
        // Tab goes from button to button in the game and, past the last, on to the browser's
        // own controls, as it would through a page's buttons: a keyboard user is never held.
        if (!page->game.MoveFocus(event->shiftKey ? -1 : 1)) {
            return EM_FALSE;
        }
    } else if (key == "Enter" || key == " ") {
        page->game.PressFocusedOrPrimary();
    } else {
        return EM_FALSE;
    }
    page->answer = true;
    return EM_TRUE;
}

// A hidden page pauses the game as leaving the app does, and goes on when it shows again.
EM_BOOL OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* /*data*/) {
    const bool hidden = event->hidden != 0;
    page->game.SetPaused(hidden);
    // Nothing is run or drawn while the page is hidden (a browser slows or stops its
    // animation frames then, but not every one does, and not at once).
    if (hidden) {
        emscripten_pause_main_loop();
    } else if (!page->gaveWay) {
        page->game.Redraw();  // the browser may have dropped the picture meanwhile
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

void Frame() {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(CANVAS, &width, &height);
    // The canvas's pixels per CSS pixel: the device's ratio, or less where page.js keeps the
    // drawing buffer within its pixel budget.
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(CANVAS, &cssWidth, &cssHeight);
    const float ratio = cssWidth > 0.0 ? static_cast<float>(width / cssWidth)
                                       : static_cast<float>(emscripten_get_device_pixel_ratio());
    // The canvas's controls keep to the screen's edges within its safe area (page.js reads
    // the insets, in CSS pixels).
    const SafeInsets safe{static_cast<float>(telvanor_safe_inset(0)) * ratio,
                          static_cast<float>(telvanor_safe_inset(1)) * ratio,
                          static_cast<float>(telvanor_safe_inset(2)) * ratio,
                          static_cast<float>(telvanor_safe_inset(3)) * ratio};
    const double began = emscripten_get_now() / 1000.0;
    page->game.SetFocus(page->game.Focused());
    // Game time is real time, never going back.
    auto clock = [] {
        page->lastTime = std::max(page->lastTime, emscripten_get_now() / 1000.0 - page->start);
        return page->lastTime;
    };
    // Drawn only when the picture changed, the fans slowly on an idle screen, and input
    // answered within the animation frame it came before, as in the window.
    const bool answer = page->answer;
    page->answer = false;
    if (const render::Frame* frame =
            page->game.Turn(clock, {width, height, ratio, true, safe}, answer)) {
        page->renderer->Draw(*frame);
    }
    if (const bool idle = page->game.Idle(page->lastTime); idle != page->idlePace) {
        page->idlePace = idle;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, idle ? IDLE_FRAMES : 1);
    }
    if (page->frames == 0) {
        telvanor_first_frame();
    }
    if (const int game = WebGame::OnGameScreen() ? 1 : 0; game != page->gameScreen) {
        page->gameScreen = game;
        telvanor_screen_shown(game);
    }
    ++page->frames;
    page->workSeconds += emscripten_get_now() / 1000.0 - began;
    ++page->workFrames;

    if (page->outbox.Count() != page->outboxCount) {
        page->outboxCount = page->outbox.Count();
        page->sender.Wake();
    }
    page->sender.Tick(emscripten_get_now() / 1000.0);

    // A few times a second is soon enough for a screen reader.
    if (page->frames % 15 == 0) {
        const std::map<std::string, std::int32_t> prefs(page->preferences.Values().begin(),
                                                        page->preferences.Values().end());
        std::string spoken = page->game.Spoken(prefs);
        if (spoken != page->spoken) {
            page->spoken = std::move(spoken);
            telvanor_say(page->spoken.c_str());
        }
    }
}

bool OpenGl() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_TRUE;
    attributes.alpha = EM_FALSE;
    // The picture is kept after it is shown only when a test reads it back (page.js's
    // "picture" query): keeping it costs a copy of every frame.
    attributes.preserveDrawingBuffer = telvanor_keeps_picture() ? EM_TRUE : EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0) {
        return false;
    }
    emscripten_webgl_make_context_current(context);
    return true;
}

}  // namespace

extern "C" {

// The state as the headless runner's dump line; the caller frees the text.
EMSCRIPTEN_KEEPALIVE char* telvanor_dump() {
    if (page == nullptr) {
        return nullptr;
    }
    const std::map<std::string, std::int32_t> prefs(page->preferences.Values().begin(),
                                                    page->preferences.Values().end());
    const std::string line = page->game.Dump(page->frames, prefs);
    char* text = static_cast<char*>(std::malloc(line.size() + 1));
    std::copy(line.begin(), line.end(), text);
    text[line.size()] = '\0';
    return text;
}

EMSCRIPTEN_KEEPALIVE double telvanor_frames() {
    return page == nullptr ? 0.0 : static_cast<double>(page->frames);
}

// Milliseconds of the page's own work a frame, on average since the last call.
EMSCRIPTEN_KEEPALIVE double telvanor_frame_work() {
    if (page == nullptr || page->workFrames == 0) {
        return 0.0;
    }
    const double mean = page->workSeconds * 1000.0 / static_cast<double>(page->workFrames);
    page->workSeconds = 0.0;
    page->workFrames = 0;
    return mean;
}

// The page is going away (pagehide): the reminder is set from now, the oldest events leave
// as a beacon.
EMSCRIPTEN_KEEPALIVE void telvanor_page_hidden() {
    if (page != nullptr) {
        page->game.SetPaused(true);
        page->sender.PageHidden();
    }
}

// The system Back: 1 when the game's Back was pressed, 0 when it cannot be now.
EMSCRIPTEN_KEEPALIVE int telvanor_back() {
    return page != nullptr && page->game.PressBack() ? 1 : 0;
}

// Another tab plays now: this one stops its game and its deliveries for good (page.js stops
// its writes and offers to play here again by a reload).
EMSCRIPTEN_KEEPALIVE void telvanor_give_way() {
    if (page != nullptr) {
        page->gaveWay = true;
        page->game.SetPaused(true);
        emscripten_pause_main_loop();
    }
}

}  // extern "C"

int main() {
    UseBrowsersLanguage();
    if (!OpenGl()) {
        telvanor_notice(Tr("This browser cannot show the game: it has no WebGL 2.").c_str());
        return 1;
    }
    page = new Page;  // lives as long as the page
    for (const std::string& fixed :
         FixStoredValues(page->preferences, page->preferences.Values())) {
        page->log.Write(fixed);
    }
    SceneSettings settings;
    settings.privacyPolicyBaseAddress = Setting("privacyBaseAddress");
    if (const std::string problem = page->game.Build(FLOORS_FILE, settings); !problem.empty()) {
        telvanor_notice(
            TrFormat("The game's floors are broken: {problem}", {{"problem", problem}}).c_str());
        return 1;
    }
    try {
        page->renderer = std::make_unique<GlRenderer>(
            std::make_unique<TranslatedText>(std::make_unique<StbTextRasteriser>(FONT_FILE)));
    } catch (const std::exception& e) {
        telvanor_notice(
            TrFormat("The game cannot draw: {problem}", {{"problem", e.what()}}).c_str());
        return 1;
    }
    emscripten_set_touchstart_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
