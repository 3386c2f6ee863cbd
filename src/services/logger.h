#pragma once

#include <string>
#include <string_view>

#include "platform/analytics_client.h"
#include "platform/component.h"

namespace telvanor {

// The game's single point of contact with the analytics, social and attribution services:
// sets the clients up when the scene starts, sends the start-up events, and shapes the
// game's event names (time measurements, button clicks, the level event). There is one per
// run, reached through `instance`; a second one removes its own object as it is created.
class Logger : public Component {
  public:
    static inline Logger* instance = nullptr;

    void LogAppVersion();
    void LogGameTime(int time);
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
};

}  // namespace telvanor
