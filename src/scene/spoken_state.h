#pragma once

#include <string>

#include "scene/scene_builder.h"

namespace telvanor {

class Scene;

// Where the player is, in a line a screen reader says (in the player's language): the win
// dialog's title and status while it shows; on a floor, its number and the windows left;
// on the home screen, the building shown. The page's live region speaks it when it changes.
std::string SpokenState(const GameScene& game, const Scene& scene, int currentFloor);

}  // namespace telvanor
