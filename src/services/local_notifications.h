#pragma once

#include "platform/component.h"

namespace telvanor {

// Keeps the reminder notification scheduled on the device. There is one per run, reached
// through `instance`.
class LocalNotificationManager : public Component {
  public:
    static inline LocalNotificationManager* instance = nullptr;
};

}  // namespace telvanor
