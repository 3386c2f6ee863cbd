#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/audio_output.h"

struct Mix_Chunk;

namespace telvanor {

// The game's sound through SDL_mixer: the seven clips the scene names, made by our own
// synthesis when the output opens, each one-shot on a free mixer channel so that sounds mix.
// When no audio device can be opened the game runs on silently, with one line on `log`;
// the sound libraries' own messages about it show only when `verbose`.
class SdlAudioOutput final : public AudioOutput {
  public:
    SdlAudioOutput(std::ostream& log, bool verbose);
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    ~SdlAudioOutput() override;

    void PlayOneShot(std::string_view source, std::string_view clip, float volume) override;
    bool IsOpen() const { return open_; }

  private:
    struct Clip {
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    bool open_ = false;
    std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace telvanor
