/*
 * Seeds missing preference keys from one table of defaults, using a single clock reading per
 * launch step.
 */
#include "core/initializer.h"

#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"

namespace telvanor {

void WriteFirstLaunchDefaults(PreferenceStore& store, std::int32_t now) {
    for (const keys::FirstLaunchDefault& d : keys::FirstLaunchDefaults()) {
        if (!store.HasKey(d.key)) {
            // A row marked isNow ignores its own value and stores the caller's stamp.
            store.SetInt(d.key, d.isNow ? now : d.value);
        }
    }
}

void Initializer::OnCreate() {
    Platform& platform = GetRuntime().GetPlatform();
    WriteFirstLaunchDefaults(platform.preferences, TimeStampNow(platform.clock));
}

}  // namespace telvanor
