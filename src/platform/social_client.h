#pragma once

#include <string_view>

#include "platform/text_params.h"

namespace telvanor {

// The social network's app-event client: initialised once, then fed app events that carry a
// value to sum and text parameters.
class SocialClient {
  public:
    virtual ~SocialClient() = default;

    // Initialises the client without callbacks.
    virtual void Initialize() = 0;
    virtual void SendAppEvent(std::string_view eventName, double valueToSum,
                              const TextParams& parameters) = 0;
};

}  // namespace telvanor
