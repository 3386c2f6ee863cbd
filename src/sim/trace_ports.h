/*
 * Puts the headless runner behind the game's own port interfaces. The audio, device, log and
 * notification ports own their recorder as the public member `recorded`; the analytics,
 * attribution and social ports forward to a RecordingServices owned elsewhere, so that one object
 * can gather the calls of all three. The ports hold the SimTrace by const reference: the runner
 * moves its stamp on, and a port uses the new frame and clock at its next call. Whatever a port
 * refers to must outlive it, which SimSession ensures by declaring those objects ahead of the
 * ports.
 */
#pragma once

#include <string>
#include <string_view>

#include "analytics/service_clients.h"
#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/audio_output.h"
#include "platform/development_log.h"
#include "platform/device.h"
#include "platform/notification_service.h"
#include "platform/social_client.h"
#include "sim/sim_trace.h"

// The headless runner's device ports: each does what the recording port of the same kind
// does (and keeps its record, which the runner and its tests read), and also writes one trace
// line per call.
namespace telvanor {

class TraceAudio final : public AudioOutput {
  public:
    explicit TraceAudio(const SimTrace& trace) : trace_(trace) {}
    void PlayOneShot(std::string_view source, std::string_view clip, float volume) override;
    // Public, so the runner and tests can read the calls directly. It fills up even when tracing
    // is off.
    RecordingAudioOutput recorded;

  private:
    const SimTrace& trace_;
};

class TraceDevice final : public Device {
  public:
    explicit TraceDevice(const SimTrace& trace) : trace_(trace) {}
    void Vibrate() override;
    void KeepScreenAwake(bool on) override;
    void OpenUrl(std::string_view url) override;
    // Answers from the recorder and writes no trace line, as asking for the version performs no
    // action on the device.
    std::string AppVersion() const override { return recorded.AppVersion(); }
    RecordingDevice recorded;

  private:
    const SimTrace& trace_;
};

// Text written here is the game's own log; it becomes the "text" field of a "log" event in the
// SimTrace, whose Write is a different method that takes a finished line.
class TraceLog final : public DevelopmentLog {
  public:
    explicit TraceLog(const SimTrace& trace) : trace_(trace) {}
    void Write(std::string_view line) override;
    RecordingDevelopmentLog recorded;

  private:
    const SimTrace& trace_;
};

class TraceAnalytics final : public AnalyticsClient {
  public:
    TraceAnalytics(const SimTrace& trace, RecordingServices& services)
        : trace_(trace), services_(services) {}
    void Initialize() override;
    void SendDesignEvent(std::string_view eventName, std::optional<double> value) override;
    void SendProgressionEvent(ProgressionStatus status, const std::vector<std::string>& progression,
                              std::optional<int> score) override;
    void SendBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                           std::string_view itemId, std::string_view cartType) override;
    void SendResourceEvent(ResourceFlow flow, std::string_view currency, double amount,
                           std::string_view itemType, std::string_view itemId) override;
    void SetCustomId(std::string_view id) override;
    void SetSocialId(std::string_view id) override;

  private:
    // Returns a line with service and call filled in and its object still open, for the calling
    // method to complete.
    JsonLine Begin(std::string_view call) const;
    const SimTrace& trace_;
    // Not const, since forwarding a call adds to the record. The other two service ports must be
    // given the same object if the calls of all three are to be read together.
    RecordingServices& services_;
};

class TraceAttribution final : public AttributionClient {
  public:
    TraceAttribution(const SimTrace& trace, RecordingServices& services)
        : trace_(trace), services_(services) {}
    // The key itself is never written: only its length.
    void SetDeveloperKey(std::string_view developerKey) override;
    void SetAppId(std::string_view appId) override;
    void Start(std::string_view developerKey, std::string_view callbackObjectName) override;
    void SendRichEvent(std::string_view eventName, const TextParams& values) override;

  private:
    JsonLine Begin(std::string_view call) const;
    const SimTrace& trace_;
    RecordingServices& services_;
};

class TraceSocial final : public SocialClient {
  public:
    TraceSocial(const SimTrace& trace, RecordingServices& services)
        : trace_(trace), services_(services) {}
    void Initialize() override;
    void SendAppEvent(std::string_view eventName, double valueToSum,
                      const TextParams& parameters) override;

  private:
    JsonLine Begin(std::string_view call) const;
    const SimTrace& trace_;
    RecordingServices& services_;
};

// Refuses what the recording service refuses (a channel never registered); a refused
// scheduling writes no trace line, the game's own log line tells of it.
class TraceNotifications final : public NotificationService {
  public:
    explicit TraceNotifications(const SimTrace& trace) : trace_(trace) {}
    void RegisterChannel(const NotificationChannel& channel) override;
    void RemoveDisplayedNotifications() override;
    void Schedule(std::string_view channelId, int id, const Notification& notification) override;
    // Holds the registered channels too, so a channel must be registered through this same port
    // before anything is scheduled on it.
    RecordingNotificationService recorded;

  private:
    const SimTrace& trace_;
};

// "2024-03-01T14:00:00"
std::string IsoLocalDateTime(LocalDateTime time);

}  // namespace telvanor
