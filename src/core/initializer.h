#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/preference_store.h"

namespace telvanor {

// Fills in the first-launch defaults of the preference store: each key that does not exist
// gets its default, in this order: "currentFloor" 1, "currentBuilding" 1, "sound" 1,
// "haptic" 1, "initial" 1, "inGameTime" 0, "installTime" now. A key that exists keeps its
// value, whatever it is.
//
// It does so as it is created, before the scene-start step of any component, because the
// swipe, floor, camera, cleaner and button controllers read these keys in theirs and the
// order of scene-start steps is not fixed.
class Initializer final : public Component {
  public:
    void OnCreate() override;
};

// The defaults themselves, for the component above and for tools that set up a store.
void WriteFirstLaunchDefaults(PreferenceStore& store, std::int32_t now);

// Rewrites, in one batch, every stored value the game cannot play from with the value it reads
// instead (keys::ValidStoredValues of `values`, the store's values as it opened), and returns
// one line for the player about each: "the stored currentFloor -5 is invalid; it is 1
// from now on". Each frontend calls it once, as it opens its store, before the game starts.
std::vector<std::string> FixStoredValues(
    PreferenceStore& store, const std::map<std::string, std::int32_t, std::less<>>& values);

}  // namespace telvanor
