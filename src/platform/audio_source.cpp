/*
 * Sends one-shots to the platform's audio output, with the owning object's name as the source.
 */
#include "platform/audio_source.h"

#include "platform/game_object.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace telvanor {

void AudioSource::PlayOneShot(const AudioClip& clip) {
    GetRuntime().GetPlatform().audio.PlayOneShot(Object().Name(), clip.name, volume);
}

}  // namespace telvanor
