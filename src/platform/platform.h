#pragma once

#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/audio_output.h"
#include "platform/development_log.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/notification_service.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/social_client.h"
#include "platform/wall_clock.h"

namespace telvanor {

// Everything the game reaches outside itself, one reference per port. A frontend (desktop,
// headless runner, test) owns the implementations and this bundle, and hands the bundle to the
// runtime (Runtime::SetPlatform), through which the components reach it; the implementations
// and the bundle must outlive the runtime's use of them.
struct Platform {
    Input& input;
    AudioOutput& audio;
    Device& device;
    DevelopmentLog& log;
    PreferenceStore& preferences;
    WallClock& clock;
    Random& random;
    AnalyticsClient& analytics;
    AttributionClient& attribution;
    SocialClient& social;
    NotificationService& notifications;
};

}  // namespace telvanor
