/*
 * Runs the game without a window, one frame at a time, on input that the caller supplies. The
 * constructor prepares the store and the platform, and Launch builds a runtime and scene on top of
 * them. Time advances through RunOneFrame, which sets the clocks, feeds the touches, runs the
 * runtime and then settles which fingers are still down. Touches wait in pending_ for the next
 * frame, while fingers_ remembers the held ones between frames. A restart replaces the runtime and
 * scene but keeps the store and the running frame count.
 */
#include "sim/sim_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "core/initializer.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "rules/scene_names.h"
#include "scene/flag_reset.h"
#include "scene/state_dump.h"
#include "storage/data_location.h"
#include "storage/sqlite_preference_store.h"
#include "ui/button_handler.h"

namespace telvanor {

namespace {

// Frames from the touch that begins a swipe to the one that ends it: one begin, five moves and one
// end, so a swipe runs seven frames.
constexpr int SWIPE_LIFT_FRAMES = 6;
constexpr float SWIPE_TRAVEL_WIDTHS = 0.2f;

// The process's distance from UTC at that moment (TZ or the system's zone), so the local
// clock reads as the machine's would.
std::chrono::seconds LocalOffsetAt(UtcTime utc) {
    std::time_t seconds = static_cast<std::time_t>(SecondsSinceEpoch(utc));
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) {
        return std::chrono::seconds{0};
    }
    return std::chrono::seconds{parts.tm_gmtoff};
}

glm::vec2 DirectionVector(SlideDirection direction) {
    switch (direction) {
        case SlideDirection::Up:
            return {0.0f, 1.0f};
        case SlideDirection::Down:
            return {0.0f, -1.0f};
        case SlideDirection::Left:
            return {-1.0f, 0.0f};
        case SlideDirection::Right:
            break;
    }
    return {1.0f, 0.0f};
}

std::string_view ButtonObjectName(SimButton button) {
    switch (button) {
        case SimButton::Play:
            return names::PLAY_BUTTON;
        case SimButton::Next:
            return names::NEXT_BUTTON;
        case SimButton::Back:
            return names::BACK_BUTTON;
        case SimButton::Sound:
            return names::SOUND_BUTTON;
        case SimButton::Vibration:
            return names::VIBRATION_BUTTON;
        case SimButton::Privacy:
            break;
    }
    return names::PRIVACY_BUTTON;
}

}  // namespace

// The initialisers read options_, not the argument, which has been moved from; options_ must
// therefore be initialised before them. In the body the order matters too: the store is opened,
// wrapped, given the requested values and repaired before the platform and the first launch use
// it.
SimSession::SimSession(SimOptions options)
    : options_(std::move(options)),
      trace_(options_.out, options_.trace),
      input_(options_.screenWidth, options_.screenHeight),
      random_(options_.seed) {
    // RunOneFrame divides by the rate, so zero must be stopped here.
    if (options_.fps <= 0) {
        throw std::invalid_argument("the frame rate must be positive");
    }
    startUtc_ =
        options_.now
            ? UtcTime{std::chrono::seconds{*options_.now}}
            : std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    clock_.SetUtc(startUtc_);
    clock_.SetUtcOffset(LocalOffsetAt(startUtc_));
    if (options_.dataDir.empty()) {
        store_ = std::make_unique<MemoryPreferenceStore>();
    } else {
        std::filesystem::create_directories(options_.dataDir);
        auto durable =
            std::make_unique<SqlitePreferenceStore>(options_.dataDir / DATABASE_FILE_NAME);
        storeNotices_ = durable->GetDatabase().Notices();
        store_ = std::move(durable);
    }
    if (options_.wrapStore) {
        store_ = options_.wrapStore(std::move(store_));
    }
    // Written through the wrapper, if there is one, and before the repair below, which can then
    // correct them.
    for (const auto& [key, value] : options_.prefs) {
        store_->SetInt(key, value);
    }
    // The script's values too: a run never plays from a place the game could not have stored.
    const std::map<std::string, std::int32_t> stored = StoredValues();
    for (std::string& fixed : FixStoredValues(*store_, {stored.begin(), stored.end()})) {
        storeNotices_.push_back(std::move(fixed));
    }
    platform_ =
        std::make_unique<Platform>(Platform{input_, audio_, device_, log_, *store_, clock_, random_,
                                            analytics_, attribution_, social_, notifications_});
    Launch();
}

SimSession::~SimSession() {
    Close();
}

// Starts the app at the current frame. launchFrame_ lets game time begin again at each launch,
// while trace stamps and the wall clock go on from framesRun_. The stamp is set before the scene
// is built, so trace lines written meanwhile carry the last frame run.
void SimSession::Launch() {
    ResetSharedFlags();
    launchFrame_ = framesRun_;
    SetStamp(framesRun_);
    runtime_ = std::make_unique<Runtime>();
    runtime_->SetPlatform(*platform_);
    // The recorder outlives the runtime, so each launch must hand it the new runtime's clock.
    audio_.recorded.SetGameClock(runtime_->Clock());
    game_ = BuildGameScene(runtime_->GetScene(), options_.floors);
    // The canvas spans the screen's width, centred on it, as its touches are read.
    game_.canvas->GetComponent<Canvas>()->edges =
        options_.canvasEdges ? *options_.canvasEdges
                             : CanvasEdgesAround(0, 0, options_.screenWidth, options_.screenHeight,
                                                 options_.screenWidth, options_.screenHeight);
}

void SimSession::Close() {
    // game_ was built from the runtime's scene, so it is emptied before the runtime goes.
    game_ = GameScene{};
    runtime_.reset();
    ResetSharedFlags();
}

// Held fingers and waiting touches are dropped, matching what the script parser assumes after
// `restart`: a finger must begin again before it can move.
void SimSession::Restart() {
    Close();
    fingers_.clear();
    pending_.clear();
    input_.EndFrame();
    Launch();
}

void SimSession::SetStamp(std::int64_t frame) {
    trace_.SetStamp(frame, TimeOfFrame(frame));
}

void SimSession::RunOneFrame() {
    // Frames count from 1, and framesRun_ keeps the previous number until this frame has run. At
    // 60 fps frame 1 lies 16,666 microseconds after the start and frame 60 exactly one second.
    const std::int64_t frame = framesRun_ + 1;
    SetStamp(frame);
    // Whole microseconds from whole frames, so the wall clock never drifts from the game
    // clock by rounding.
    clock_.SetUtc(startUtc_ + std::chrono::microseconds{frame * 1'000'000 / options_.fps});
    FeedTouches();
    // Game time is measured from the launch: after a launch at frame 100, frame 101 runs at the
    // time of frame 1.
    runtime_->RunFrame(TimeOfFrame(frame - launchFrame_));
    input_.EndFrame();
    SettleTouches();
    framesRun_ = frame;
    // Called last, so the hook sees the new frame count and the settled fingers.
    if (options_.afterFrame) {
        options_.afterFrame(*this);
    }
}

// Gives the input one touch for each held finger: its waiting touch, or Stationary at its last
// position. New fingers follow, since they are not in fingers_ until SettleTouches. The search
// takes the first waiting touch of a finger, so there should be at most one per frame, as the
// script parser demands.
void SimSession::FeedTouches() {
    for (const Finger& finger : fingers_) {
        auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const PendingTouch& t) { return t.id == finger.id; });
        if (it != pending_.end()) {
            input_.AddTouch({finger.id, it->phase, it->position});
        } else {
            input_.AddTouch({finger.id, TouchPhase::Stationary, finger.position});
        }
    }
    for (const PendingTouch& touch : pending_) {
        if (touch.phase == TouchPhase::Began) {
            input_.AddTouch({touch.id, touch.phase, touch.position});
        }
    }
}

// Must run after the frame, so that a finger being lifted is still in fingers_ when FeedTouches
// looks for it. A move or end of a finger that is not held changes nothing, nor does a begin of
// one that is.
void SimSession::SettleTouches() {
    for (const PendingTouch& touch : pending_) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == touch.id; });
        if (touch.phase == TouchPhase::Began) {
            if (it == fingers_.end()) {
                fingers_.push_back({touch.id, touch.position});
            }
        } else if (it != fingers_.end()) {
            if (touch.phase == TouchPhase::Moved) {
                it->position = touch.position;
            } else {
                fingers_.erase(it);
            }
        }
    }
    pending_.clear();
}

void SimSession::RunFrames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        RunOneFrame();
    }
}

void SimSession::Wait(double seconds) {
    // The margin keeps a wait of 0.1 s at 60 fps at 6 frames, although 0.1 * 60 rounds above 6.
    const double frames = std::ceil(seconds * options_.fps - 1e-6);
    // Part frames round up: 0.11 s at 60 fps is 6.6, so 7 frames. A wait of 0 falls just below
    // zero through the margin and runs none.
    RunFrames(frames > 0.0 ? static_cast<std::int64_t>(frames) : 0);
}

// Asks `done` after each frame, not before the first, so a condition that already holds still
// costs one frame. The limit rounds up to whole frames; a limit of 0 returns false without asking.
bool SimSession::RunUntil(const std::function<bool()>& done, double limitSeconds) {
    const std::int64_t last =
        framesRun_ + static_cast<std::int64_t>(std::ceil(limitSeconds * options_.fps));
    while (framesRun_ < last) {
        RunOneFrame();
        if (done()) {
            return true;
        }
    }
    return false;
}

std::vector<int> SimSession::FingersDown() const {
    std::vector<int> ids;
    for (const Finger& finger : fingers_) {
        ids.push_back(finger.id);
    }
    return ids;
}

void SimSession::Touch(int finger, TouchPhase phase, glm::vec2 position) {
    pending_.push_back({finger, phase, position});
}

// Takes the lowest finger id that is neither held nor waiting, so a swipe does not disturb the
// script's own touches. On a screen 600 pixels wide the travel is 120: the moves lie 20, 40, 60,
// 80 and 100 pixels from the centre and the end at 120.
void SimSession::Swipe(SlideDirection direction) {
    int id = 0;
    auto taken = [&](int candidate) {
        return std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.id == candidate; }) ||
               std::any_of(pending_.begin(), pending_.end(),
                           [&](const PendingTouch& t) { return t.id == candidate; });
    };
    while (taken(id)) {
        ++id;
    }
    const float width = static_cast<float>(options_.screenWidth);
    const glm::vec2 centre{width / 2.0f, static_cast<float>(options_.screenHeight) / 2.0f};
    const glm::vec2 travel = DirectionVector(direction) * (SWIPE_TRAVEL_WIDTHS * width);
    Touch(id, TouchPhase::Began, centre);
    RunOneFrame();
    for (int step = 1; step < SWIPE_LIFT_FRAMES; ++step) {
        Touch(id, TouchPhase::Moved,
              centre + travel * (static_cast<float>(step) / SWIPE_LIFT_FRAMES));
        RunOneFrame();
    }
    Touch(id, TouchPhase::Ended, centre + travel);
    RunOneFrame();
}

void SimSession::PressKey(Key key) {
    input_.PressKey(key);
}

bool SimSession::Press(SimButton button) {
    auto it = game_.uiButtons.find(std::string(ButtonObjectName(button)));
    if (it == game_.uiButtons.end() || !it->second->ActiveInHierarchy()) {
        return false;  // hidden: no player could press it now
    }
    // The handler runs at once, not in the next frame. A visible button without one still counts
    // as pressed.
    if (Button* handler = it->second->GetComponent<Button>()) {
        handler->Click();
    }
    return true;
}

void SimSession::Pause(bool paused) {
    runtime_->SetPaused(paused);
}

std::string SimSession::Dump() const {
    JsonLine line = trace_.Begin("dump");
    WriteStateDump(line, game_, runtime_->GetScene(), StoredValues());
    line.EndObject();
    return line.Str();
}

// Values are read from the concrete store types, so a store of another type, including a wrapper,
// gives an empty map.
std::map<std::string, std::int32_t> SimSession::StoredValues() const {
    if (const auto* memory = dynamic_cast<const MemoryPreferenceStore*>(store_.get())) {
        return {memory->Values().begin(), memory->Values().end()};
    }
    if (const auto* durable = dynamic_cast<const SqlitePreferenceStore*>(store_.get())) {
        return {durable->Values().begin(), durable->Values().end()};
    }
    return {};
}

}  // namespace telvanor
