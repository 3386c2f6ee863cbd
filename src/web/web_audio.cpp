/*
 * Synthesises every clip once at construction and hands it to the page as a Web Audio buffer under
 * its name; PlayOneShot later finds the buffer by that name. Both scripts work on Module's
 * telvanorAudio, so its context has to exist before the constructor runs, or the clips are dropped
 * and later plays stay silent.
 */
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

// clang-format off
EM_JS(void, telvanor_audio_add_clip,
      (const char* name, const std::int16_t* samples, int count, int rate), {
          const audio = Module["telvanorAudio"];
          if (!audio || !audio.context)
              return;
          const buffer = audio.context.createBuffer(1, Math.max(count, 1), rate);
          const channel = buffer.getChannelData(0);
          const start = samples >> 1;
          for (let i = 0; i < count; ++i)
              channel[i] = HEAP16[start + i] / 32768;
          audio.clips[UTF8ToString(name)] = buffer;
      });

EM_JS(void, telvanor_audio_play, (const char* name, float volume), {
    const audio = Module["telvanorAudio"];
    if (!audio || !audio.context || audio.context.state != "running")
        return;
    const buffer = audio.clips[UTF8ToString(name)];
    if (!buffer)
        return;
    const source = audio.context.createBufferSource();
    source.buffer = buffer;
    const gain = audio.context.createGain();
    gain.gain.value = Math.min(Math.max(volume, 0), 1);
    source.connect(gain);
    gain.connect(audio.context.destination);
    source.start();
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
