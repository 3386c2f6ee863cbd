#include "web/web_audio.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/clip_synth.h"

namespace {

// Used for the synthesis and the buffers alike, so clips keep their pitch whatever rate the audio
// context runs at.
constexpr int RATE = 44100;

// The clips are kept as samples until the page has its audio context (made in the player's
// first gesture, page.js); each becomes a buffer when first played.
// clang-format off
EM_JS(void, telvanor_audio_add_clip,
      (const char* name, const std::int16_t* samples, int count, int rate), {
          const audio = Module["telvanorAudio"];
          if (!audio)
              return;
          const channel = new Float32Array(Math.max(count, 1));
          const start = samples >> 1;
          for (let i = 0; i < count; ++i)
              channel[i] = HEAP16[start + i] / 32768;
          audio.clips[UTF8ToString(name)] = {samples : channel, rate : rate, buffer : null};
      });
// clang-format on

// A clip asked for before the context runs waits in page.js until it does.
// clang-format off
EM_JS(void, telvanor_audio_play, (const char* name, float volume), {
    const audio = Module["telvanorAudio"];
    if (audio && audio.play)
        audio.play(UTF8ToString(name), volume);
});
// clang-format on

}  // namespace

namespace telvanor {

WebAudioOutput::WebAudioOutput() {
    for (std::string_view name : ClipNames()) {
        // Needed only for this pass: the script copies the samples into its own buffer as floats,
        // 16384 becoming 0.5.
        const std::vector<std::int16_t> samples = SynthesiseClip(name, RATE);
        telvanor_audio_add_clip(std::string(name).c_str(), samples.data(),
                                static_cast<int>(samples.size()), RATE);
    }
}

void WebAudioOutput::PlayOneShot(std::string_view /*source*/, std::string_view clip, float volume) {
    telvanor_audio_play(std::string(clip).c_str(), volume);
}

}  // namespace telvanor
