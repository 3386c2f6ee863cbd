/*
 * Sound effects go through PlayIfSoundOn, which reads the preference anew, so switching sound off
 * silences later effects but does not stop a clip already playing.
 */
#include "ui/sound_manager.h"

#include "platform/platform.h"
#include "platform/runtime.h"
#include "rules/preference_keys.h"

namespace telvanor {

void SoundManager::PlayIfSoundOn(AudioSource& source, const AudioClip& clip) {
    if (GetRuntime().GetPlatform().preferences.GetInt(keys::SOUND) == 1) {
        source.PlayOneShot(clip);
    }
}

// The source is dereferenced before the preference is checked, so it must be set even while sound
// is off.
void SoundManager::Source2BetweenFlors() {
    PlayIfSoundOn(*source2, betweenFloors);
}
void SoundManager::Source2Obstacle() {}
void SoundManager::Source2Floor() {
    PlayIfSoundOn(*source2, floorCompleted);
}
void SoundManager::Source2Movement() {}
void SoundManager::Source1Movement() {
    PlayIfSoundOn(*source1, makara);
}
void SoundManager::Source2EmptyFloor() {
    PlayIfSoundOn(*source1, emptyfloorCompleted);
}
void SoundManager::Source2Building() {
    PlayIfSoundOn(*source2, buildingCompleted);
}

}  // namespace telvanor
