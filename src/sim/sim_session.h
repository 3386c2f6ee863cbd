#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/service_clients.h"
#include "levels/floor_layout.h"
#include "levels/ways_file.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "rules/slide_rule.h"
#include "scene/scene_builder.h"
#include "sim/sim_script.h"
#include "sim/sim_trace.h"
#include "sim/trace_ports.h"

namespace telvanor {

class SimSession;

// How a headless run is set up: the command line's options, already checked.
struct SimOptions {
    static constexpr int DEFAULT_FPS = 60;

    int fps = DEFAULT_FPS;
    int screenWidth = ScriptedInput::DEFAULT_WIDTH;
    int screenHeight = ScriptedInput::DEFAULT_HEIGHT;
    // Where the screen's edges lie for the canvas's controls; unset: the edges of the screen
    // above, whose width the canvas spans (as touches are read).
    std::optional<CanvasEdges> canvasEdges;
    std::uint64_t seed = 1;
    // UTC seconds since 1970 at the start; the real time when not given.
    std::optional<std::int64_t> now;
    // Written to the store, in order, before the scene is built.
    std::vector<std::pair<std::string, std::int32_t>> prefs;
    // The directory of the durable store; empty: a store in memory.
    std::filesystem::path dataDir;
    // Given the store the session opened, returns the one the game is to use (tests wrap it
    // to watch every write); unset: the store itself.
    std::function<std::unique_ptr<PreferenceStore>(std::unique_ptr<PreferenceStore>)> wrapStore;
    // The floors the scene is built from (the shipped ones, with any overlay laid over).
    std::map<int, FloorLayout> floors;
    // Known shortest ways through floors from their start windows (the shipped ways file); the
    // autopilot plays a floor's way where it fits the floor's layout and searches otherwise.
    std::map<int, FloorWay> ways;
    // Where trace and dump lines go, and whether trace lines are written at all.
    std::ostream* out = nullptr;
    bool trace = false;
    // Called after every frame the session runs, whichever command runs it (the desktop
    // renderer draws the frame here); unset: nothing.
    std::function<void(SimSession&)> afterFrame;
};

// One headless run of the game: the device ports (recording, and tracing when asked), the
// preference store (in memory or the durable one), the runtime with the one scene built from
// the floors, and the fingers on the screen. It steps frames at exactly frame count x 1/fps,
// with the UTC and local clocks moving on with the game clock, and offers what a script can
// do between frames. `restart` closes the app and launches it again on the same store; the
// frame count and the clocks go on.
class SimSession {
  public:
    // Opens the store, writes the given preferences and launches the app. Throws StorageError
    // when the durable store cannot be opened.
    explicit SimSession(SimOptions options);
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;
    ~SimSession();

    void RunFrames(std::int64_t count);
    // Runs frames until at least `seconds` of game time have passed.
    void Wait(double seconds);
    // Runs frames until `done` holds after one, at most `limitSeconds` of game time; whether
    // it came to hold.
    bool RunUntil(const std::function<bool()>& done, double limitSeconds);

    // A finger goes down at the screen's centre, moves for five frames and lifts in the sixth
    // after it went down, 0.2 screen widths away; returns after the frame of the lift.
    void Swipe(SlideDirection direction);
    // A raw touch for the next frame, in pixels with y upwards.
    void Touch(int finger, TouchPhase phase, glm::vec2 position);
    void PressKey(Key key);
    // The button's handler runs now, between frames, as a tap on it would, wherever the button
    // stands (also while it slides in). A button whose object is inactive, hidden from the
    // player, is not pressed: false.
    bool Press(SimButton button);
    void Pause(bool paused);
    void Restart();
    // The state as one dump line (without the line break).
    std::string Dump() const;

    Runtime& GetRuntime() { return *runtime_; }
    const GameScene& Game() const { return game_; }
    PreferenceStore& Store() { return *store_; }
    // What opening the durable store did that the player should hear of (see
    // Database::Notices); empty without a data folder.
    const std::vector<std::string>& StoreNotices() const { return storeNotices_; }
    const PreferenceStore& Store() const { return *store_; }
    // Every key of the store with its value.
    std::map<std::string, std::int32_t> StoredValues() const;
    const std::map<int, FloorLayout>& Floors() const { return options_.floors; }
    const ServiceCallLog& ServiceCalls() const { return services_.log; }
    const TraceLog& Log() const { return log_; }
    const SimOptions& Options() const { return options_; }
    std::int64_t FramesRun() const { return framesRun_; }
    // Game time of the run: frames run x 1/fps.
    double GameTime() const { return TimeOfFrame(framesRun_); }
    double FrameStep() const { return 1.0 / options_.fps; }
    // Which fingers are down, in the order they went down.
    std::vector<int> FingersDown() const;

  private:
    struct Finger {
        int id;
        glm::vec2 position;
    };
    struct PendingTouch {
        int id;
        TouchPhase phase;
        glm::vec2 position;
    };

    double TimeOfFrame(std::int64_t frame) const {
        return static_cast<double>(frame) / options_.fps;
    }
    void Launch();
    void Close();
    void RunOneFrame();
    void FeedTouches();
    void SettleTouches();
    void SetStamp(std::int64_t frame);

    SimOptions options_;
    SimTrace trace_;
    ScriptedInput input_;
    TraceAudio audio_{trace_};
    TraceDevice device_{trace_};
    TraceLog log_{trace_};
    FixedWallClock clock_;
    SeededRandom random_;
    RecordingServices services_;
    TraceAnalytics analytics_{trace_, services_};
    TraceAttribution attribution_{trace_, services_};
    TraceSocial social_{trace_, services_};
    TraceNotifications notifications_{trace_};
    std::unique_ptr<PreferenceStore> store_;
    std::vector<std::string> storeNotices_;
    std::unique_ptr<Platform> platform_;
    UtcTime startUtc_{};

    std::unique_ptr<Runtime> runtime_;
    GameScene game_;
    std::int64_t framesRun_ = 0;
    std::int64_t launchFrame_ = 0;  // frames run before the app's current launch
    std::vector<Finger> fingers_;
    std::vector<PendingTouch> pending_;
};

}  // namespace telvanor
