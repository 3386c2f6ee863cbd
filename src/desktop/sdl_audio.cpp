#include "desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "sound/clip_synth.h"

namespace telvanor {

namespace {

constexpr int RATE = 44100;

// ALSA's library writes each step of a failed device lookup to standard error (eight lines on
// a machine without a sound card) before SDL gives up on it; the game says "no sound" once
// instead. Its handler for them is set on the library SDL itself loads by name, when it is
// there; nothing is linked for it.
void IgnoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Kept loaded for the run, so that the handler stays set for SDL's own use of it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&IgnoreAlsaMessage);
    }
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::ostream& log, bool verbose) {
    if (!verbose) {
        QuietAlsa();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(RATE, AUDIO_S16SYS, 1, 1024) != 0) {
        log << "telvanor: no sound (" << SDL_GetError() << ")\n";
        return;
    }
    open_ = true;
    Mix_AllocateChannels(16);
    for (std::string_view name : ClipNames()) {
        Clip& clip = clips_[std::string(name)];
        clip.samples = SynthesiseClip(name, RATE);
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
