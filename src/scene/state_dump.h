#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/json_text.h"
#include "scene/scene_builder.h"

namespace telvanor {

class Scene;

// The state of a running game as the members of a dump line: the stored preferences, the
// shared flags, the screen, the cleaner, the current floor's windows, the progress bar, the
// win dialog, the camera, the menu and the tutorial (every field is in docs/sim.md). The
// headless runner's `dump` command and the browser's test hook write the same members.
void WriteStateDump(JsonLine& line, const GameScene& game, const Scene& scene,
                    const std::map<std::string, std::int32_t>& prefs);

}  // namespace telvanor
