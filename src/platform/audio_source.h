#pragma once

#include <string>

#include "platform/component.h"

namespace telvanor {

// A sound the scene supplies, by name; the frontend maps the name to a sound file.
struct AudioClip {
    std::string name;
};

// A place sounds come from. PlayOneShot starts a clip at once, mixed with whatever the source
// already plays; the source's name (its object's) and volume go to the audio output.
class AudioSource final : public CopyableComponent<AudioSource> {
  public:
    float volume = 1.0f;

    void PlayOneShot(const AudioClip& clip);
};

}  // namespace telvanor
