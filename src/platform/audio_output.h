#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_clock.h"

namespace telvanor {

// The device's sound output. The game plays short clips as one-shots on named audio sources
// of the scene: a one-shot starts at once and mixes with whatever the source already plays, so
// nothing is stopped or replaced. Clips and sources are named by the scene; the frontend maps
// the names to sound files and mixer channels.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Plays `clip` once on `source` at `volume` (0 to 1, the source's own setting).
    virtual void PlayOneShot(std::string_view source, std::string_view clip, float volume) = 0;
};

// One one-shot that was played, as the recording output keeps it.
struct PlayedClip {
    std::string source{};
    std::string clip{};
    float volume = 1.0f;
    std::optional<double> gameTime;  // seconds of the game clock, when a clock was given

    bool operator==(const PlayedClip&) const = default;
};

// Audio output for tests and headless runs: plays nothing and keeps every one-shot in order,
// stamped with the game clock's time when a clock is given (the runtime's, Runtime::Clock).
class RecordingAudioOutput final : public AudioOutput {
  public:
    void PlayOneShot(std::string_view source, std::string_view clip, float volume) override {
        played_.push_back({std::string(source), std::string(clip), volume,
                           gameClock_ ? std::optional<double>(gameClock_->Time()) : std::nullopt});
    }

    // Stamps later plays with this clock's time; the clock must outlive the output.
    void SetGameClock(const GameClock& gameClock) { gameClock_ = &gameClock; }
    const std::vector<PlayedClip>& Played() const { return played_; }
    void Clear() { played_.clear(); }

  private:
    const GameClock* gameClock_ = nullptr;
    std::vector<PlayedClip> played_;
};

}  // namespace telvanor
