#pragma once

#include <string_view>

#include "platform/text_params.h"

namespace telvanor {

// The install-attribution service's client: set up with the game's developer key and app id,
// started once, then fed rich events whose values are texts. Its answers arrive as callbacks on
// a scene object named at start; the game does nothing with them.
class AttributionClient {
  public:
    virtual ~AttributionClient() = default;

    virtual void SetDeveloperKey(std::string_view developerKey) = 0;
    virtual void SetAppId(std::string_view appId) = 0;
    // Starts the client; its callbacks go to the scene object named `callbackObjectName`.
    virtual void Start(std::string_view developerKey, std::string_view callbackObjectName) = 0;
    virtual void SendRichEvent(std::string_view eventName, const TextParams& values) = 0;
};

}  // namespace telvanor
