/*
 * Forwards game events to the analytics, social and attribution clients and accumulates play time
 * in the preference store. Scene start configures the clients, sends the start-up events and sets
 * the mark from which play is counted. From then on frames and pauses move that mark forward by
 * the whole seconds they store, while a pause empties it and the first frame afterwards sets it
 * again. The helpers that build event names swallow standard exceptions, whereas the plain
 * forwarding methods let them through to the caller.
 */
#include "services/logger.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>

#include "platform/game_clock.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/whole_number.h"
#include "rules/preference_keys.h"

namespace telvanor {
namespace {

// The milestone that a stored play time has reached, if any.
std::optional<int> PlayTimeMilestone(std::int32_t inGameTime) {
    // The order matters because the first match wins: 3200 seconds gives 3000, not 600 or 300.
    // Anything below 300 gives no milestone.
    static constexpr int MILESTONES[] = {15000, 6000, 3000, 600, 300};  // highest first
    for (int milestone : MILESTONES) {
        if (inGameTime >= milestone) {
            return milestone;
        }
    }
    return std::nullopt;
}

// "300logged": present once the 300-second milestone has been sent.
std::string MilestoneMarker(int milestone) {
    return std::to_string(milestone) + "logged";
}

// Digits only, as the build accepts a version: no sign, no spaces, no dots, and within the
// 32-bit range.
std::optional<std::int32_t> ParseVersion(std::string_view text) {
    return ParseWholeNumber<std::int32_t>(text, Minus::Refused);
}

std::int32_t ClampToInt32(std::int64_t value) {
    // Values outside the range stick to its nearest end instead of wrapping to the other sign.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Runs work whose failures the logger drops: analytics must never stop the game.
template <class Work>
void DiscardingFailures(const Work& work) {
    // The work runs at once, inside this call, so the callers' lambdas may capture locals by
    // reference. Exceptions not derived from std::exception still pass through.
    try {
        work();
    } catch (const std::exception&) {
        // Dropped on purpose: nothing is sent and nothing is reported.
    }
}

}  // namespace

Logger::~Logger() {
    // A rejected second logger is destroyed too, and must not clear the pointer to the one in use.
    if (instance == this) {
        instance = nullptr;
    }
}

void Logger::OnCreate() {
    if (instance != nullptr) {
        GetScene().Destroy(Object());
        return;
    }
    instance = this;
}

void Logger::OnSceneStart() {
    if (instance != this) {
        return;  // a second logger, on its way out
    }
    Platform& platform = GetRuntime().GetPlatform();
    // The key and app id are handed over before the client is started, and analytics is
    // initialized before the first event below is sent.
    platform.attribution.SetDeveloperKey(settings.developerKey);
    platform.attribution.SetAppId(settings.appId);
    platform.attribution.Start(settings.developerKey, settings.callbackObjectName);
    platform.analytics.Initialize();
    SendPlayTimeMilestone();
    LogAppVersion();
    platform.analytics.SendDesignEvent("app:appStart", TimeStampNow(platform.clock));

    // If a pause came before the scene start, the mark stays empty and the first frame after the
    // resume sets it.
    if (!paused_) {
        countedUntil_ = GetRuntime().Clock().Time();
    }
}

void Logger::SendPlayTimeMilestone() {
    PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    // Only the highest milestone reached is considered: with 700 seconds stored this start sends
    // 600 and does not send 300 as well.
    std::optional<int> milestone = PlayTimeMilestone(store.GetInt(keys::IN_GAME_TIME));
    if (!milestone) {
        return;
    }
    const std::string marker = MilestoneMarker(*milestone);
    if (!store.HasKey(marker)) {
        // The marker is written before the event goes out, so later starts that find it do not
        // send the same milestone again.
        store.SetInt(marker, 1);
        LogGameTime(*milestone);
    }
}

void Logger::Tick() {
    if (instance != this || paused_) {
        return;  // frames that run while the app is paused are not play
    }
    const double now = GetRuntime().Clock().Time();
    // For example, with 0.4 s left over and the clock at 100.0, the mark becomes 99.6, so the next
    // whole second is complete at 100.6.
    if (!countedUntil_) {
        // The first frame after a resume: the clock may have run on during the pause, so
        // counting starts again here, with what was left over before the pause.
        countedUntil_ = now - uncounted_;
        uncounted_ = 0.0;
        return;
    }
    // The tolerance lets a difference that rounding leaves just short of the interval count as
    // reached. AddPlayTime applies the same tolerance, so it then stores 60 seconds rather than
    // 59.
    if (now - *countedUntil_ >= PLAY_TIME_SAVE_INTERVAL - TIME_EPSILON) {
        AddPlayTime(now);
    }
}

void Logger::OnPause(bool paused) {
    if (instance != this) {
        return;
    }
    // A repeated pause finds the mark empty and skips this block, which keeps the fraction saved
    // by the first one.
    if (paused && countedUntil_) {
        // Read outside a frame: the last frame's time, at most one frame before the pause.
        const double now = GetRuntime().Clock().Time();
        // This has to run before the fraction is taken, because it advances the mark. With the
        // mark at 10.0 and a pause at 15.4, it stores 5 seconds, moves the mark to 15.0 and leaves
        // 0.4.
        AddPlayTime(now);
        // The tolerance can push the mark slightly past the current time, so a tiny negative
        // remainder is raised to zero.
        uncounted_ = std::max(now - *countedUntil_, 0.0);
        countedUntil_.reset();
    }
    paused_ = paused;
}

void Logger::AddPlayTime(double now) {
    // The mark must be set here; both callers check it first. Less than a whole second changes
    // nothing, so the time stays pending for a later call.
    const double seconds = std::floor(now - *countedUntil_ + TIME_EPSILON);
    if (seconds < 1.0) {
        return;
    }
    PreferenceStore& store = GetRuntime().GetPlatform().preferences;
    // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483640 stored plus 60
    // played ends at 2147483647.
    const std::int64_t total =
        std::int64_t{store.GetInt(keys::IN_GAME_TIME)} + static_cast<std::int64_t>(seconds);
    // The mark then advances by the seconds stored, not to the current time, which keeps the
    // fraction for the next addition.
    store.SetInt(keys::IN_GAME_TIME, ClampToInt32(total));
    *countedUntil_ += seconds;
}

std::int32_t Logger::Level() const {
    return GetRuntime().GetPlatform().preferences.GetInt(keys::CURRENT_LEVEL);
}

void Logger::LogAppVersion() {
    // Reading the version from the device is inside the guard as well, so a failure there is
    // dropped like a failed send.
    DiscardingFailures([&] {
        Platform& platform = GetRuntime().GetPlatform();
        if (std::optional<std::int32_t> version = ParseVersion(platform.device.AppVersion())) {
            platform.analytics.SendDesignEvent("app:version:" + std::to_string(*version), 1.0);
        }
    });
}

void Logger::LogGameTime(int time) {
    // The number follows the name without a separator, as in "app:gameTime300".
    DiscardingFailures([&] {
        GetRuntime().GetPlatform().analytics.SendDesignEvent("app:gameTime" + std::to_string(time),
                                                             1.0);
    });
}

void Logger::LogTimeSinceLastLevel(int seconds) {
    DiscardingFailures([&] {
        GetRuntime().GetPlatform().analytics.SendDesignEvent(
            "timeSinceLastLevel:floor" + std::to_string(Level()), seconds);
    });
}

void Logger::LogLevelPlayTime(int seconds) {
    DiscardingFailures([&] {
        GetRuntime().GetPlatform().analytics.SendDesignEvent(
            "gameplayTime:floor" + std::to_string(Level()), seconds);
    });
}

void Logger::LogAchieveLevelEvent(const std::string& level) {
    // The level travels as a text parameter and the event's own value is 0. No guard surrounds
    // this call, so an exception reaches the caller.
    GetRuntime().GetPlatform().social.SendAppEvent("fb_mobile_level_achieved", 0,
                                                   {{"fb_level", level}});
}

void Logger::LogUiInteraction(const std::string& screenName, const std::string& buttonName) {
    DiscardingFailures([&] {
        GetRuntime().GetPlatform().analytics.SendDesignEvent(
            "click:" + screenName + ":" + buttonName, 1.0);
    });
}

void Logger::NewDesignEvent(const std::string& eventName) {
    // An empty optional tells the client that the event has no value, which differs from sending
    // 0.
    GetRuntime().GetPlatform().analytics.SendDesignEvent(eventName, std::nullopt);
}

void Logger::NewDesignEvent(const std::string& eventName, float eventValue) {
    GetRuntime().GetPlatform().analytics.SendDesignEvent(eventName, eventValue);
}

void Logger::NewProgressionEvent(ProgressionStatus progressionStatus,
                                 const std::string& progression01) {
    GetRuntime().GetPlatform().analytics.SendProgressionEvent(progressionStatus, {progression01},
                                                              std::nullopt);
}

void Logger::NewProgressionEvent(ProgressionStatus progressionStatus,
                                 const std::string& progression01, int score) {
    GetRuntime().GetPlatform().analytics.SendProgressionEvent(progressionStatus, {progression01},
                                                              score);
}

void Logger::NewProgressionEvent(ProgressionStatus progressionStatus,
                                 const std::string& progression01,
                                 const std::string& progression02) {
    GetRuntime().GetPlatform().analytics.SendProgressionEvent(
        progressionStatus, {progression01, progression02}, std::nullopt);
}

void Logger::NewProgressionEvent(ProgressionStatus progressionStatus,
                                 const std::string& progression01, const std::string& progression02,
                                 int score) {
    GetRuntime().GetPlatform().analytics.SendProgressionEvent(
        progressionStatus, {progression01, progression02}, score);
}

void Logger::NewProgressionEvent(ProgressionStatus progressionStatus,
                                 const std::string& progression01, const std::string& progression02,
                                 const std::string& progression03, int score) {
    // Levels of the progression go in order from outermost to innermost; the shorter overloads
    // pass a shorter list rather than empty strings.
    GetRuntime().GetPlatform().analytics.SendProgressionEvent(
        progressionStatus, {progression01, progression02, progression03}, score);
}

void Logger::NewBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemId, const std::string& cartType) {
    GetRuntime().GetPlatform().analytics.SendBusinessEvent(currency, amount, itemType, itemId,
                                                           cartType);
}

void Logger::NewResourceEvent(ResourceFlow flowType, const std::string& currency, float amount,
                              const std::string& itemType, const std::string& itemId) {
    GetRuntime().GetPlatform().analytics.SendResourceEvent(flowType, currency, amount, itemType,
                                                           itemId);
}

void Logger::SetCustomId(const std::string& id) {
    GetRuntime().GetPlatform().analytics.SetCustomId(id);
}

void Logger::SendSocialIdToAnalytics(const std::string& id) {
    GetRuntime().GetPlatform().analytics.SetSocialId(id);
}

std::optional<std::int32_t> SecondsSinceLastLevel(const PreferenceStore& store, std::int32_t level,
                                                  std::int32_t now) {
    // Subtracting 1 from the smallest 32-bit value would overflow, which is undefined for signed
    // integers.
    if (level == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;  // no level before it
    }
    const std::string previousEnd = keys::LevelEndTime(level - 1);
    if (!store.HasKey(previousEnd)) {
        return std::nullopt;
    }
    // Widened before subtracting so that distant stamps cannot overflow. A stamp of 400 and a
    // current time of 1000 give 600; a stamp later than the current time gives a negative result.
    return ClampToInt32(std::int64_t{now} - store.GetInt(previousEnd));
}

}  // namespace telvanor
