// The game in a real X window on a virtual display (Xvfb), played as a person plays it: the
// mouse and the keys through xdotool, which the X server delivers like a real device's
// events, and fingers pushed as SDL's touch events, since the virtual display has no touch
// device. Each test runs the real window loop in this process and reads the game's state
// from the frame hook.

#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop/desktop_game.h"
#include "desktop/headless_shot.h"
#include "desktop/png_file.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"
#include "ui/button_handler.h"
#include "ui/camera_controller.h"

// Last: the X11 headers it brings define names such as None that others use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace telvanor {
namespace {

namespace fs = std::filesystem;

// One virtual display for every test of this binary.
class VirtualDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) {
            return;
        }
        for (int number = 90 + static_cast<int>(getpid() % 100); number < 400; number += 7) {
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                continue;
            }
            display_ = ":" + std::to_string(number);
            server_ = test::ChildProcess::Run(
                {"/usr/bin/Xvfb", display_, "-screen", "0", "1024x1024x24", "-nolisten", "tcp"});
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline &&
                   !server_.WaitFor(std::chrono::milliseconds(50))) {
            }
            if (!fs::exists(socket)) {
                std::cerr << "Xvfb " << display_ << " made no socket within 10 s\n";
                server_.Kill();
            } else {
                setenv("DISPLAY", display_.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
                ready_ = true;
            }
            return;
        }
    }
    void TearDown() override { server_.Stop(); }
    static bool Ready() { return ready_; }
    static const std::string& Display() { return display_; }

  private:
    static inline bool ready_ = false;
    static inline std::string display_;
    test::ChildProcess server_;
};

const auto* const DISPLAY_ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

// Window pixels of a 540 x 960 window: the canvas is drawn at half size around its centre.
struct Pixel {
    int x;
    int y;
};
constexpr Pixel PLAY{270, 792};
constexpr Pixel VIBRATION{185, 897};
constexpr Pixel SOUND{355, 897};
constexpr Pixel BACK{55, 30};  // where Back stands on the game screen

// A timed step of a test: it runs once, in the first frame at or after its time.
struct Step {
    double time;
    std::function<void(const WindowFrame&)> act;
};

class WindowTest : public ::testing::Test {
  protected:
    fs::path home;
    std::ostringstream out;
    std::ostringstream err;
    std::vector<test::ChildProcess> helpers;
    std::function<void(const WindowFrame&)> afterDraw;   // the next Play's, when set
    std::function<void(const WindowFrame&)> everyFrame;  // the next Play's, before each frame
    std::optional<std::uint64_t> seed;                   // the next Play's, when set

    void SetUp() override {
        if (!VirtualDisplay::Ready()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them)";
        }
        home = fs::temp_directory_path() /
               ("telvanor-window-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home / "config");
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        for (test::ChildProcess& helper : helpers) {
            if (!helper.WaitFor(std::chrono::seconds(10))) {
                ADD_FAILURE() << "an xdotool helper was still running 10 s after the window "
                                 "closed; killed";
            }
        }
        helpers.clear();
        fs::remove_all(home);
    }

    fs::path Database() const { return home / "data" / "telvanor" / "telvanor.db"; }

    // Runs the window for `seconds`, taking the steps as their times come.
    int Play(double seconds, std::vector<Step> steps) {
        DesktopOptions options;
        options.floorsFile = fs::path(TELVANOR_SOURCE_DIR) / "data" / "floors.txt";
        options.quitAfter = seconds;
        options.afterDraw = afterDraw;
        options.seed = seed;
        std::size_t next = 0;
        std::atomic<double> lastFrame{-1.0};
        options.beforeFrame = [&](const WindowFrame& frame) {
            lastFrame = frame.time;
            if (everyFrame) {
                everyFrame(frame);
            }
            while (next < steps.size() && frame.time >= steps[next].time) {
                steps[next++].act(frame);
            }
        };
        // A frame loop that stops turning would hold the test until ctest's own timeout, and
        // leave no word of why: a watchdog ends the test process 60 s past the quit time.
        std::mutex watch;
        std::condition_variable returned;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock lock(watch);
            if (!returned.wait_for(lock, std::chrono::duration<double>(seconds + 60.0),
                                   [&] { return done; })) {
                std::cerr << "the window had not closed 60 s after its quit time of " << seconds
                          << " s; its last frame began at " << lastFrame.load()
                          << " s: the frame loop is stuck\n";
                std::_Exit(1);
            }
        });
        const int status = RunDesktopGame(options, out, err);
        {
            std::lock_guard lock(watch);
            done = true;
        }
        returned.notify_one();
        watchdog.join();
        EXPECT_EQ(next, steps.size()) << "steps left when the window closed";
        return status;
    }

    // xdotool against the game's window, in the background so that frames go on meanwhile.
    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        helpers.push_back(test::ChildProcess::Run(args));
    }
    // A mouse drag from one pixel of the window to another in a few moves, lifting after
    // `seconds`; a drag between the same pixels is a click.
    void MouseDrag(const WindowFrame& frame, Pixel from, Pixel to, double seconds = 0.15) {
        const std::string window = std::to_string(SDL_GetWindowID(frame.window));
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(frame.window, &wx, &wy);
        auto at = [&](double f) {
            return std::vector<std::string>{
                "mousemove", std::to_string(wx + from.x + static_cast<int>((to.x - from.x) * f)),
                std::to_string(wy + from.y + static_cast<int>((to.y - from.y) * f))};
        };
        std::vector<std::string> args = at(0.0);
        args.insert(args.end(), {"mousedown", "1"});
        for (double f : {0.33, 0.66, 1.0}) {
            args.insert(args.end(), {"sleep", std::to_string(seconds / 3.0)});
            const std::vector<std::string> move = at(f);
            args.insert(args.end(), move.begin(), move.end());
        }
        args.insert(args.end(), {"mouseup", "1"});
        Xdotool(args);
    }
    void Key(const char* key) { Xdotool({"key", key}); }
    // The first top-level window of the display that is transient for `window` (a dialog the
    // game shows over it), or 0.
    static unsigned long DialogOver(unsigned long window) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return 0;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                Window over = 0;
                if (XGetTransientForHint(display, children[i], &over) && over == window) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        XCloseDisplay(display);
        return found;
    }
    // The game in a child process until a save fails: `breakSave` runs at 2.5 s so that the next
    // write fails, the sound switch is tapped at 3.0 s, and the message box the game then shows
    // over its own window (transient for it, wherever it stands) is looked for, 60 s at most
    // (`box` 0 when none showed). What the game says on standard error is Said() once it ends.
    struct FailedSave {
        test::ChildProcess game;
        unsigned long box = 0;
    };
    FailedSave FailASave(const std::function<void()>& breakSave) {
        const fs::path gameWindow = home / "game-window";
        FailedSave run{test::ChildProcess::Fork([&] {
            const int status = Play(60.0, {
                                              {2.5,
                                               [&](auto& f) {
                                                   SDL_SysWMinfo info;
                                                   SDL_VERSION(&info.version);
                                                   SDL_GetWindowWMInfo(f.window, &info);
                                                   std::ofstream(gameWindow)
                                                       << info.info.x11.window << '\n';
                                                   breakSave();
                                               }},
                                              {3.0,
                                               [&](auto&) {
                                                   Finger(SDL_FINGERDOWN, SOUND);
                                                   Finger(SDL_FINGERUP, SOUND);
                                               }},
                                          });
            std::ofstream(home / "said.txt") << err.str();
            return status;
        })};
        if (!run.game.Started()) {
            return run;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (run.box == 0 && std::chrono::steady_clock::now() < deadline &&
               !run.game.WaitFor(std::chrono::milliseconds(200))) {
            unsigned long own = 0;
            std::ifstream(gameWindow) >> own;
            run.box = own != 0 ? DialogOver(own) : 0;
        }
        return run;
    }
    std::string Said() const {
        std::string text;
        std::getline(std::ifstream(home / "said.txt"), text, '\0');
        return text;
    }
    // xdotool run to its end (at most 10 s), for what it prints.
    std::string XdotoolOutput(std::vector<std::string> args) {
        const fs::path printed = home / "xdotool.txt";
        std::ofstream{printed};
        args.insert(args.begin(), "/usr/bin/xdotool");
        test::ChildProcess run = test::ChildProcess::Run(args, {.out = printed, .err = {}});
        if (!run.WaitFor(std::chrono::seconds(10))) {
            ADD_FAILURE() << "xdotool " << args[1] << " had not ended after 10 s; killed";
        }
        run.Kill();
        std::string text;
        std::getline(std::ifstream(printed), text, '\0');
        return text;
    }

    // A finger's event, as a touch screen reports it to SDL.
    static void Finger(Uint32 type, Pixel at, int finger = 0) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = static_cast<float>(at.x) / 540.0f;
        event.tfinger.y = static_cast<float>(at.y) / 960.0f;
        event.tfinger.pressure = 1.0f;
        SDL_PushEvent(&event);
    }

    static int Stored(const WindowFrame& frame, std::string_view key) {
        return frame.runtime.GetPlatform().preferences.GetInt(key);
    }
};

TEST_F(WindowTest, MouseDragsNeverPressButtonsAndClicksDo) {
    bool playAfterDragOntoIt = true;
    int hapticAfterBrowseOntoIt = -1;
    bool playAfterClick = false;
    bool stillPlayingAfterSwipeOntoBack = false;
    bool homeAfterClickOnBack = false;
    Play(14.0, {
                   {2.5,
                    [&](auto& f) {
                        MouseDrag(f, {270, 500}, PLAY);
                    }},
                   {3.0,
                    [&](auto& f) {
                        MouseDrag(f, {420, 897}, VIBRATION);
                    }},
                   {4.0,
                    [&](auto& f) {
                        playAfterDragOntoIt = ButtonHandler::PlayPressed;
                        hapticAfterBrowseOntoIt = Stored(f, keys::HAPTIC);
                        MouseDrag(f, PLAY, PLAY, 0.06);
                    }},
                   {7.5,
                    [&](auto& f) {
                        playAfterClick = ButtonHandler::PlayPressed;
                        MouseDrag(f, {55, 300}, BACK);
                    }},
                   {9.0,
                    [&](auto& f) {
                        stillPlayingAfterSwipeOntoBack = ButtonHandler::PlayPressed;
                        MouseDrag(f, BACK, BACK, 0.06);
                    }},
                   {13.0, [&](auto&) { homeAfterClickOnBack = !ButtonHandler::PlayPressed; }},
               });
    EXPECT_FALSE(playAfterDragOntoIt) << "a drag that ended on Play started the game";
    EXPECT_EQ(hapticAfterBrowseOntoIt, 1) << "a browse swipe that ended on a switch flipped it";
    EXPECT_TRUE(playAfterClick) << "a click on Play did not start the game";
    EXPECT_TRUE(stillPlayingAfterSwipeOntoBack) << "a swipe up that ended on Back left the floor";
    EXPECT_TRUE(homeAfterClickOnBack) << "a click on Back did not go home";
}

TEST_F(WindowTest, FingerTapsWithinOneFrameAndSwipesOverButtonsAreTold) {
    int soundAfterQuickTap = -1;
    int soundAfterSwipeOntoIt = -1;
    bool playAfterTapWithTwoFingers = false;
    Play(9.0, {
                  // Down and up in one frame: a tap all the same.
                  {2.5,
                   [&](auto&) {
                       Finger(SDL_FINGERDOWN, SOUND);
                       Finger(SDL_FINGERUP, SOUND);
                   }},
                  // Down and a move in its frame, then up on the switch: a swipe onto it.
                  {3.0,
                   [&](auto&) {
                       Finger(SDL_FINGERDOWN, {500, 897});
                       Finger(SDL_FINGERMOTION, {420, 897});
                   }},
                  {3.1, [&](auto&) { Finger(SDL_FINGERUP, SOUND); }},
                  // A second finger resting elsewhere does not stop a tap on Play.
                  {4.0,
                   [&](auto& f) {
                       soundAfterQuickTap = 1 - Stored(f, keys::SOUND);
                       Finger(SDL_FINGERDOWN, {60, 500}, 1);
                       Finger(SDL_FINGERDOWN, PLAY, 2);
                   }},
                  {4.1,
                   [&](auto& f) {
                       soundAfterSwipeOntoIt = Stored(f, keys::SOUND);
                       Finger(SDL_FINGERUP, PLAY, 2);
                   }},
                  {4.2,
                   [&](auto&) {
                       Finger(SDL_FINGERUP, {60, 500}, 1);
                   }},
                  {8.0, [&](auto&) { playAfterTapWithTwoFingers = ButtonHandler::PlayPressed; }},
              });
    EXPECT_EQ(soundAfterQuickTap, 1) << "a tap within one frame did not switch the sound off";
    EXPECT_EQ(soundAfterSwipeOntoIt, 0) << "a swipe that ended on the switch flipped it back";
    EXPECT_TRUE(playAfterTapWithTwoFingers);
}

TEST_F(WindowTest, EnterPlaysEscapeGoesBackAndF11TogglesFullscreen) {
    bool playAfterEnter = false;
    bool homeAfterEscape = false;
    bool fullscreen = false;
    Play(12.0, {
                   {2.5, [&](auto&) { Key("Return"); }},
                   {6.5,
                    [&](auto&) {
                        playAfterEnter = ButtonHandler::PlayPressed;
                        Key("Escape");
                    }},
                   {9.5,
                    [&](auto&) {
                        homeAfterEscape = !ButtonHandler::PlayPressed;
                        Key("F11");
                    }},
                   {11.0,
                    [&](auto& f) {
                        fullscreen =
                            (SDL_GetWindowFlags(f.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    }},
               });
    EXPECT_TRUE(playAfterEnter);
    EXPECT_TRUE(homeAfterEscape);
    EXPECT_TRUE(fullscreen);
    // Quiet by default: the game's debug lines stay off standard error.
    EXPECT_EQ(err.str().find("movetobuilding:"), std::string::npos) << err.str();
}

// Without a pointer: Tab moves a visible ring over the home screen's buttons in reading order
// (Play, the vibration and sound switches, the privacy link), Space and Enter press the one
// under it, Shift+Tab goes back; on the game screen the arrows still swipe while the ring
// stands on Back, which Enter then presses. The controller's d-pad moves the ring on the home
// screen and A presses it.
TEST_F(WindowTest, TheKeyboardAndAControllerReachEveryButtonThroughTheFocusRing) {
    auto pad = [](Uint8 which) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = which;
        event.cbutton.state = SDL_PRESSED;
        SDL_PushEvent(&event);
    };
    // The ring's top bar over the vibration switch (75 window pixels wide at 185, 897).
    std::array<int, 3> ringPixel{};
    bool look = false;
    afterDraw = [&](const WindowFrame&) {
        if (look) {
            const std::vector<std::uint8_t> rgba = ReadWindow(540, 960);
            const std::size_t at = (static_cast<std::size_t>(853) * 540 + 185) * 4;
            ringPixel = {rgba[at], rgba[at + 1], rgba[at + 2]};
            look = false;
            if (std::getenv("TELVANOR_KEEP_PICTURES") != nullptr) {
                WritePng(fs::temp_directory_path() / "telvanor-focus.png", 540, 960, rgba);
            }
        }
    };
    int hapticAfterSpace = -1;
    int soundAfterEnter = -1;
    int hapticAfterShiftTab = -1;
    float columnBefore = 0.0f;
    float columnAfterArrow = 0.0f;
    bool playingAfterArrow = false;
    bool homeAfterEnterOnBack = false;
    int soundAfterPad = -1;
    auto column = [](const WindowFrame& f) { return f.scene.cleaner->GetTransform().Position().x; };
    Play(22.0, {
                   {2.5, [&](auto&) { Key("Tab"); }},
                   {2.7, [&](auto&) { Key("Tab"); }},
                   {3.0, [&](auto&) { look = true; }},
                   {3.3, [&](auto&) { Key("space"); }},
                   {3.6,
                    [&](auto& f) {
                        hapticAfterSpace = Stored(f, keys::HAPTIC);
                        Key("Tab");
                    }},
                   {3.8, [&](auto&) { Key("Return"); }},
                   {4.1,
                    [&](auto& f) {
                        soundAfterEnter = Stored(f, keys::SOUND);
                        Key("shift+Tab");
                    }},
                   {4.3, [&](auto&) { Key("Return"); }},
                   {4.6,
                    [&](auto& f) {
                        hapticAfterShiftTab = Stored(f, keys::HAPTIC);
                        Key("shift+Tab");  // Play
                    }},
                   {4.8, [&](auto&) { Key("Return"); }},
                   {9.0,
                    [&](auto& f) {
                        Key("Tab");  // Back, the game screen's one button
                        columnBefore = column(f);
                    }},
                   {9.2, [&](auto&) { Key("Right"); }},
                   {11.0,
                    [&](auto& f) {
                        columnAfterArrow = column(f);
                        playingAfterArrow = ButtonHandler::PlayPressed;
                        Key("Return");
                    }},
                   {15.0,
                    [&](auto&) {
                        homeAfterEnterOnBack = !ButtonHandler::PlayPressed;
                        pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // Play
                    }},
                   {15.2, [&](auto&) { pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }},
                   {15.4, [&](auto&) { pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }},  // sound
                   {15.6, [&](auto&) { pad(SDL_CONTROLLER_BUTTON_A); }},
                   {16.0, [&](auto& f) { soundAfterPad = Stored(f, keys::SOUND); }},
               });
    EXPECT_GT(ringPixel[0], 200) << "no ring over the vibration switch";
    EXPECT_GT(ringPixel[1], 160);
    EXPECT_LT(ringPixel[2], 120);
    EXPECT_EQ(hapticAfterSpace, 0) << "Space on the vibration switch did not switch it off";
    EXPECT_EQ(soundAfterEnter, 0) << "Enter on the sound switch did not switch it off";
    EXPECT_EQ(hapticAfterShiftTab, 1) << "Shift+Tab did not go back to the vibration switch";
    EXPECT_GT(columnAfterArrow, columnBefore + 0.5f) << "the arrow did not swipe with the ring on";
    EXPECT_TRUE(playingAfterArrow) << "the arrow pressed Back";
    EXPECT_TRUE(homeAfterEnterOnBack) << "Enter on Back did not go home";
    EXPECT_EQ(soundAfterPad, 1) << "the d-pad and A did not reach the sound switch";
}

// A game controller as SDL reports it (the virtual display has none): A plays, the d-pad and
// the stick browse the home screen, B goes back.
TEST_F(WindowTest, AGameControllersButtonsAndStickPlayAndBrowse) {
    auto button = [](Uint8 which) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = which;
        event.cbutton.state = SDL_PRESSED;
        SDL_PushEvent(&event);
    };
    auto stick = [](Sint16 x) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        event.caxis.value = x;
        SDL_PushEvent(&event);
    };
    int buildingAfterPad = 0;
    int buildingAfterStick = 0;
    bool playAfterA = false;
    bool homeAfterB = false;
    Play(14.0, {
                   {2.5, [&](auto&) { button(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }},
                   {4.5,
                    [&](auto& f) {
                        buildingAfterPad = f.scene.camera->currentBuild;
                        stick(30000);  // leans right: the previous building
                    }},
                   {4.6, [&](auto&) { stick(0); }},
                   {6.5,
                    [&](auto& f) {
                        buildingAfterStick = f.scene.camera->currentBuild;
                        button(SDL_CONTROLLER_BUTTON_A);
                    }},
                   {10.0,
                    [&](auto&) {
                        playAfterA = ButtonHandler::PlayPressed;
                        button(SDL_CONTROLLER_BUTTON_B);
                    }},
                   {13.0, [&](auto&) { homeAfterB = !ButtonHandler::PlayPressed; }},
               });
    EXPECT_EQ(buildingAfterPad, 2);
    EXPECT_EQ(buildingAfterStick, 1);
    EXPECT_TRUE(playAfterA);
    EXPECT_TRUE(homeAfterB);
}

// A driver that offers no OpenGL 3.3 (as a phone's offers only OpenGL ES 3): the window opens
// on OpenGL ES 3.0 and draws what the OpenGL window draws, the labels and the scene alike.
TEST_F(WindowTest, WithoutOpenGl33TheWindowDrawsTheSameOnOpenGlEs) {
    struct Shot {
        bool desktopGl = false;
        std::vector<std::uint8_t> rgba;
    };
    // The floor after Enter has played it, once the camera has settled there.
    seed = 7;
    auto shoot = [this]() {
        Shot shot;
        afterDraw = [&shot](const WindowFrame& frame) {
            if (frame.time >= 7.0 && shot.rgba.empty()) {
                shot.desktopGl = epoxy_is_desktop_gl();
                shot.rgba = ReadWindow(540, 960);
            }
        };
        EXPECT_EQ(Play(8.0, {{2.5, [&](auto&) { Key("Return"); }}}), 0) << err.str();
        afterDraw = nullptr;
        return shot;
    };
    const Shot gl = shoot();
    setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    const Shot es = shoot();
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_TRUE(gl.desktopGl) << "the plain run did not take OpenGL";
    ASSERT_FALSE(es.desktopGl) << "with OpenGL 3.1 only the window did not take OpenGL ES";
    ASSERT_EQ(gl.rgba.size(), es.rgba.size()) << "a picture was not taken";
    // The same scene; only the fans and the shine may have turned a little in between.
    int off = 0;
    long long difference = 0;
    for (std::size_t i = 0; i < gl.rgba.size(); i += 4) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(gl.rgba[i + c] - es.rgba[i + c]);
            difference += d;
            most = std::max(most, d);
        }
        off += most > 40 ? 1 : 0;
    }
    const double pixels = static_cast<double>(gl.rgba.size() / 4);
    if (off / pixels > 0.01 || difference / (pixels * 3) > 2.0 ||
        std::getenv("TELVANOR_KEEP_PICTURES") != nullptr) {
        for (const auto& [name, shot] : {std::pair{"gl", &gl}, std::pair{"es", &es}}) {
            const fs::path file =
                fs::temp_directory_path() / (std::string("telvanor-") + name + ".png");
            WritePng(file, 540, 960, shot->rgba);
            std::cerr << "kept " << file << '\n';
        }
    }
    EXPECT_LT(off / pixels, 0.01) << "pixels that differ between OpenGL and OpenGL ES";
    EXPECT_LT(difference / (pixels * 3), 2.0) << "the channels' mean difference";
}

// Neither OpenGL 3.3 nor OpenGL ES 3.0: one line says what the game needs, and nothing is
// stored.
TEST_F(WindowTest, ADriverWithNeitherOpenGl33NorOpenGlEs3IsToldPlainly) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    std::ostringstream lines;
    DesktopOptions options;
    options.floorsFile = fs::path(TELVANOR_SOURCE_DIR) / "data" / "floors.txt";
    options.quitAfter = 2.0;
    const int status = RunDesktopGame(options, out, lines);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    unsetenv("MESA_GLES_VERSION_OVERRIDE");
    const std::string said = lines.str();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("needs OpenGL 3.3 or OpenGL ES 3.0"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(Database()));
}

TEST_F(WindowTest, VerboseShowsTheGamesDebugLines) {
    setenv("TELVANOR_LOG", "debug", 1);
    Play(3.0, {});
    unsetenv("TELVANOR_LOG");
    EXPECT_NE(err.str().find("movetobuilding:"), std::string::npos) << err.str();
}

TEST_F(WindowTest, ADisplayThatCannotBeReachedIsSaidInOneLineAndNoProgressIsMade) {
    for (const char* display : {":1999", "nowhere:0"}) {
        SCOPED_TRACE(display);
        const std::string saved = VirtualDisplay::Display();
        setenv("DISPLAY", display, 1);
        std::ostringstream lines;
        DesktopOptions options;
        options.floorsFile = fs::path(TELVANOR_SOURCE_DIR) / "data" / "floors.txt";
        options.quitAfter = 2.0;
        const int status = RunDesktopGame(options, out, lines);
        setenv("DISPLAY", saved.c_str(), 1);
        const std::string said = lines.str();
        EXPECT_EQ(status, 1);
        EXPECT_NE(said.find("cannot open the display"), std::string::npos) << said;
        EXPECT_NE(said.find("telvanor sim"), std::string::npos);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(fs::exists(Database()));
    }
}

// The progress file is moved away while the game runs, so the sound switch's write fails: the
// game says why in a message box and on standard error, and stops with exit 1; what was saved
// before is all in the moved file. The box holds the game's frame loop, so the game runs in a
// child process; the test finds the box on the display, answers it with its Return key, and
// kills the game and fails if it has not closed soon after.
TEST_F(WindowTest, AFailedSaveIsShownAndTheGameClosesWithExitOne) {
    const fs::path moved = home / "moved.db";
    FailedSave run = FailASave([&] {
        fs::rename(Database(), moved);
        fs::rename(Database().string() + "-wal", moved.string() + "-wal");
    });
    ASSERT_TRUE(run.game.Started());
    test::ChildProcess& game = run.game;
    const unsigned long box = run.box;
    if (box == 0) {
        game.Kill();
        FAIL() << "no message box showed over the game's window within 60 s of its start (the "
                  "box needs the X server's core fonts: xfonts-base); the game said: "
               << Said();
    }
    // Wherever the box stands and whatever has the focus, give it the focus, then its key.
    XdotoolOutput({"windowfocus", "--sync", std::to_string(box), "key", "Return"});
    const std::optional<int> status = game.WaitFor(std::chrono::seconds(10));
    if (!status) {
        game.Kill();
        FAIL() << "the game had not closed 10 s after its message box (window " << box
               << ") was answered; killed";
    }
    const std::string text = Said();
    EXPECT_EQ(*status, 1) << text;
    EXPECT_NE(text.find("moved or replaced"), std::string::npos) << text;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(moved.c_str(), &db), SQLITE_OK);
    int sound = -1;
    sqlite3_exec(
        db, "SELECT value FROM preference WHERE key = 'sound'",
        [](void* to, int, char** values, char**) {
            *static_cast<int*>(to) = std::atoi(values[0]);
            return 0;
        },
        &sound, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(sound, 1);
}

// A window event as the window manager's minimise and restore give it (the virtual display has
// no window manager to ask).
void PushWindowEvent(const WindowFrame& frame, Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(frame.window);
    event.window.event = what;
    SDL_PushEvent(&event);
}

// Minimise and restore with a systemctl that takes 4 s a call (where the game finds the real
// one, /usr/bin/systemctl, bound over in a mount namespace of this test's own): the reminder's
// timer is set behind the frames, which go on at their pace, and closing waits for it no
// longer than its bound.
TEST_F(WindowTest, NoFrameWaitsOnASlowSystemctlAroundAMinimiseAndRestore) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "needs a mount namespace of its own (root) to put a slow systemctl where "
                        "the game finds it: "
                     << std::strerror(errno);
    }
    const fs::path calls = home / "systemctl-calls.txt";
    const fs::path slow = home / "systemctl";
    std::ofstream(slow) << "#!/bin/sh\necho \"$*\" >> '" << calls.string() << "'\nexec sleep 4\n";
    fs::permissions(slow, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(::mount(slow.c_str(), "/usr/bin/systemctl", nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);

    std::vector<double> frames;
    everyFrame = [&frames](const WindowFrame& frame) { frames.push_back(frame.time); };
    const auto started = std::chrono::steady_clock::now();
    const int status =
        Play(7.0, {
                      {2.0, [](auto& f) { PushWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); }},
                      {3.0, [](auto& f) { PushWindowEvent(f, SDL_WINDOWEVENT_RESTORED); }},
                      {4.0, [](auto& f) { PushWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); }},
                      {4.5, [](auto& f) { PushWindowEvent(f, SDL_WINDOWEVENT_RESTORED); }},
                  });
    const double closing =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() - 7.0;
    everyFrame = nullptr;
    ::umount2("/usr/bin/systemctl", 0);
    EXPECT_EQ(status, 0) << err.str();

    // A frame stalled past the quit time ends the loop without another frame: the quit time
    // stands for the frame that never came.
    if (frames.empty() || frames.back() < 7.0) {
        frames.push_back(7.0);
    }
    double longest = 0.0;
    double at = 0.0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i - 1] >= 1.5 && frames[i] - frames[i - 1] > longest) {
            longest = frames[i] - frames[i - 1];
            at = frames[i - 1];
        }
    }
    std::cout << "longest frame gap around the minimise and restore: " << longest * 1000.0
              << " ms (after the frame at " << at << " s); closing took " << closing << " s\n";
    RecordProperty("longest_gap_ms", std::to_string(longest * 1000.0));
    EXPECT_LT(longest, 0.1) << "a frame waited on systemctl";
    // The close's bounded wait (2 s) and a little; the 4 s calls were stopped, not waited for.
    EXPECT_LT(closing, 3.5);
    std::ifstream in(calls);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first,
              "--user --quiet stop telvanor-reminder-1111.timer telvanor-reminder-1111.service")
        << "the reminder's timer was never set";
}

// The disk fills up under the running game (a small file system of the test's own over the
// data folder, filled to the last byte), so the sound switch's write fails: the message box
// that says so fits the screen, its long path and reason wrapped (it was 1,219 pixels wide).
TEST_F(WindowTest, TheDiskFullMessageBoxFitsTheScreen) {
    const fs::path data = home / "data";
    fs::create_directories(data);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "needs a mount namespace of its own (root) for a small file system: "
                     << std::strerror(errno);
    }
    FailedSave run = FailASave([&] {
        std::ofstream filler(data / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    });
    test::ChildProcess& game = run.game;
    const unsigned long box = run.box;
    if (box == 0) {
        game.Kill();
        ::umount2(data.c_str(), MNT_DETACH);
        FAIL() << "no message box showed over the game's window within 60 s; the game said: "
               << Said();
    }
    int boxWidth = 0;
    int screenWidth = 0;
    if (Display* display = XOpenDisplay(nullptr)) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, box, &attributes);
        boxWidth = attributes.width;
        screenWidth = DisplayWidth(display, DefaultScreen(display));
        XCloseDisplay(display);
    }
    XdotoolOutput({"windowfocus", "--sync", std::to_string(box), "key", "Return"});
    const std::optional<int> status = game.WaitFor(std::chrono::seconds(10));
    if (!status) {
        game.Kill();
    }
    ::umount2(data.c_str(), MNT_DETACH);
    const std::string text = Said();
    std::cout << "the disk-full message box: " << boxWidth << " pixels wide on a screen of "
              << screenWidth << "\n";
    EXPECT_GT(boxWidth, 0);
    EXPECT_LE(boxWidth, screenWidth) << text;
    EXPECT_LE(boxWidth, 640) << "wider than a small screen; the game said: " << text;
    ASSERT_TRUE(status) << "the game had not closed 10 s after its box was answered; killed";
    EXPECT_EQ(*status, 1) << text;
    EXPECT_NE(text.find("full"), std::string::npos) << text;
}

}  // namespace
}  // namespace telvanor
