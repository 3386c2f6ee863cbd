#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/analytics_client.h"
#include "platform/component.h"
#include "platform/preference_store.h"
#include "services/service_settings.h"

namespace telvanor {

// The game's single point of contact with the analytics, social and attribution services:
// sets the clients up when the scene starts, sends the start-up events, and shapes the
// game's event names (time measurements, button clicks, the level event). There is one per
// run, reached through `instance`; a second one removes its own object as it is created and
// does nothing until it is gone.
//
// It also keeps the player's play time in "inGameTime", which its play-time milestones read
// at the next scene start: whole seconds of foreground play on the game clock, added when the
// app is paused and at least every PLAY_TIME_SAVE_INTERVAL while it runs. A fraction of a
// second is carried to the next addition, also across a pause, and the time spent paused is
// never counted.
class Logger : public Component {
  public:
    static inline Logger* instance = nullptr;

    // A run that ends without a pause (the app killed, a crash) loses less than this.
    static constexpr double PLAY_TIME_SAVE_INTERVAL = 60.0;

    // Attribution set-up; the scene builder fills it (the build's defaults until then).
    ServiceSettings settings;

    Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger() override;

    void OnCreate() override;
    void OnSceneStart() override;
    void Tick() override;
    void OnPause(bool paused) override;

    // "app:version:" + the version read as a decimal integer; nothing for a version text that
    // is not digits only (a build refuses such versions too).
    void LogAppVersion();
    void LogGameTime(int time);
    // Both name the level in "currentLevel", read at the call. The finish path leaves out the
    // time since the last level when the level before has no end stamp (SecondsSinceLastLevel).
    void LogTimeSinceLastLevel(int seconds);
    void LogLevelPlayTime(int seconds);
    void LogAchieveLevelEvent(const std::string& level);
    void LogUiInteraction(const std::string& screenName, const std::string& buttonName);

    // Passed to the analytics client unchanged.
    void NewDesignEvent(const std::string& eventName);
    void NewDesignEvent(const std::string& eventName, float eventValue);
    void NewProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01);
    void NewProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01,
                             int score);
    void NewProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01,
                             const std::string& progression02);
    void NewProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01,
                             const std::string& progression02, int score);
    void NewProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01,
                             const std::string& progression02, const std::string& progression03,
                             int score);
    void NewBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                          const std::string& itemId, const std::string& cartType);
    void NewResourceEvent(ResourceFlow flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId);
    void SetCustomId(const std::string& id);
    void SendSocialIdToAnalytics(const std::string& id);

  private:
    void SendPlayTimeMilestone();
    // Adds the whole seconds played since countedUntil_ to "inGameTime".
    void AddPlayTime(double now);
    std::int32_t Level() const;

    bool paused_ = false;
    // Game-clock time up to which play has been counted; empty while paused and until the
    // first frame after a resume (or before the scene start).
    std::optional<double> countedUntil_;
    // The fraction of a second played before the last pause and not yet counted.
    double uncounted_ = 0.0;
};

// What the finish path passes to LogTimeSinceLastLevel: the seconds from the end stamp of
// level `level` - 1 to `now`, or nothing when that level has never been finished (there is no
// such stamp, and a missing stamp reads 0, which would give the seconds since 1970).
std::optional<std::int32_t> SecondsSinceLastLevel(const PreferenceStore& store, std::int32_t level,
                                                  std::int32_t now);

}  // namespace telvanor
