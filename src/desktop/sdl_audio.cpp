/*
 * Synthesises the clips once at start-up, hands them to the mixer and plays them by name. A
 * successful open sets `open_`, which gates playback and clean-up. The sample buffers live in
 * `clips_` beside their chunks, because the mixer reads them in place.
 */
#include "desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "sound/clip_synth.h"

namespace telvanor {

namespace {

constexpr int RATE = 44100;

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::ostream& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(RATE, AUDIO_S16SYS, 1, 1024) != 0) {
        log << "telvanor: no sound (" << SDL_GetError() << ")\n";
        return;
    }
    open_ = true;
    Mix_AllocateChannels(16);
    for (std::string_view name : ClipNames()) {
        Clip& clip = clips_[std::string(name)];
        clip.samples = SynthesiseClip(name, RATE);
        // The length is in bytes, two per 16-bit sample. The chunk borrows the vector's memory, so
        // the samples must not be resized or freed while it exists.
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                       static_cast<Uint32>(clip.samples.size() * 2));
    }
}

SdlAudioOutput::~SdlAudioOutput() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) {
        Mix_FreeChunk(clip.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::PlayOneShot(std::string_view /*source*/, std::string_view clip, float volume) {
    if (!open_) {
        return;
    }
    auto it = clips_.find(clip);
    if (it == clips_.end() || it->second.chunk == nullptr) {
        return;
    }
    const int channel = Mix_PlayChannel(-1, it->second.chunk, 0);
    if (channel >= 0) {
        // 0.5 gives 64 of 128.
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

}  // namespace telvanor
