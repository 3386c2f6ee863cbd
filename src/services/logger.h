#pragma once

#include "platform/component.h"

namespace telvanor {

// Reports the game's events to the three analytics services. There is one per run,
// reached through `instance`.
class Logger : public Component {
  public:
    static inline Logger* instance = nullptr;
};

}  // namespace telvanor
