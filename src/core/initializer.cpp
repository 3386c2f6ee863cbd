#include "core/initializer.h"

#include <string_view>

#include "core/game_state.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace telvanor {

void WriteFirstLaunchDefaults(PreferenceStore& store, std::int32_t now) {
    struct Default {
        std::string_view key;
        std::int32_t value;
    };
    const Default defaults[] = {
        {keys::CURRENT_FLOOR, 1},  {keys::CURRENT_BUILDING, 1}, {keys::SOUND, 1},
        {keys::HAPTIC, 1},         {keys::INITIAL, 1},          {keys::IN_GAME_TIME, 0},
        {keys::INSTALL_TIME, now},
    };
    for (const Default& d : defaults) {
        if (!store.HasKey(d.key)) {
            store.SetInt(d.key, d.value);
        }
    }
}

void Initializer::OnCreate() {
    Platform& platform = GetRuntime().GetPlatform();
    WriteFirstLaunchDefaults(platform.preferences, TimeStampNow(platform.clock));
}

}  // namespace telvanor
