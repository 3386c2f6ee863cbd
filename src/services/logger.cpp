#include "services/logger.h"

// Placeholder bodies: the logger's behaviour is being written on its own branch.
namespace telvanor {

void Logger::LogAppVersion() {}
void Logger::LogGameTime(int) {}
void Logger::LogTimeSinceLastLevel(int) {}
void Logger::LogLevelPlayTime(int) {}
void Logger::LogAchieveLevelEvent(const std::string&) {}
void Logger::LogUiInteraction(const std::string&, const std::string&) {}
void Logger::NewDesignEvent(const std::string&) {}
void Logger::NewDesignEvent(const std::string&, float) {}
void Logger::NewProgressionEvent(ProgressionStatus, const std::string&) {}
void Logger::NewProgressionEvent(ProgressionStatus, const std::string&, int) {}
void Logger::NewProgressionEvent(ProgressionStatus, const std::string&, const std::string&) {}
void Logger::NewProgressionEvent(ProgressionStatus, const std::string&, const std::string&, int) {}
void Logger::NewProgressionEvent(ProgressionStatus, const std::string&, const std::string&,
                                 const std::string&, int) {}
void Logger::NewBusinessEvent(const std::string&, int, const std::string&, const std::string&,
                              const std::string&) {}
void Logger::NewResourceEvent(ResourceFlow, const std::string&, float, const std::string&,
                              const std::string&) {}
void Logger::SetCustomId(const std::string&) {}
void Logger::SendSocialIdToAnalytics(const std::string&) {}

}  // namespace telvanor
