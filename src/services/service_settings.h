#pragma once

#include <string>

#include "telvanor/service_settings_defaults.h"

namespace telvanor {

// What the logger needs to set up the install-attribution client: the developer key of the
// game's attribution account (22 letters and digits), the app id (the app's package
// identifier) and the name of the scene object that receives the client's callbacks. The
// defaults are the build's (TELVANOR_ATTRIBUTION_KEY_FILE, TELVANOR_APP_ID and
// TELVANOR_ATTRIBUTION_CALLBACK_OBJECT, see cmake/service_settings.cmake); the scene builder
// hands them to the logger, and whatever reads settings at run time later fills the same
// plain fields.
//
// The developer key is a secret: it goes to the attribution client and nowhere else. There is
// deliberately no way to print these settings, and a build without a key file has an empty key.
struct ServiceSettings {
    std::string developerKey = DEFAULT_ATTRIBUTION_DEVELOPER_KEY;
    std::string appId = DEFAULT_APP_ID;
    std::string callbackObjectName = DEFAULT_ATTRIBUTION_CALLBACK_OBJECT;
};

}  // namespace telvanor
