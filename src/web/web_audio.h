#pragma once

#include "platform/audio_output.h"

namespace telvanor {

// The game's sound through the browser's Web Audio: the seven synthesised clips become audio
// buffers when the page starts, and each one-shot plays on its own source at its volume, so
// sounds mix. Browsers keep sound off until the player first touches the page; the page
// resumes the audio context then (index.html), and one-shots before it are silent.
class WebAudioOutput final : public AudioOutput {
  public:
    WebAudioOutput();

    void PlayOneShot(std::string_view source, std::string_view clip, float volume) override;
};

}  // namespace telvanor
