#pragma once

#include "platform/audio_source.h"
#include "platform/component.h"

namespace telvanor {

// The game's short sound effects: one operation per effect, each playing one clip once on
// one of the scene's audio sources while the player has sound on ("sound" holds exactly 1,
// read on every call). One-shots overlap; nothing is stopped or replaced. Some effects are
// silent by design (Source2Obstacle, Source2Movement), and some clips and sources are
// supplied but never played (movementMan, obstacleMan, source3).
class SoundManager final : public Component {
  public:
    // Scene-supplied clips and sources, in declaration order.
    AudioClip makara;
    AudioClip movementMan;
    AudioClip obstacleMan;
    AudioClip floorCompleted;
    AudioClip emptyfloorCompleted;
    AudioClip buildingCompleted;
    AudioClip betweenFloors;
    AudioSource* source1 = nullptr;
    AudioSource* source2 = nullptr;
    AudioSource* source3 = nullptr;

    void Source2BetweenFlors();  // the cleaner sets off for a floor
    void Source2Obstacle();      // a swipe with no room to slide: silent
    void Source2Floor();         // a milestone or epic floor finished
    void Source2Movement();      // a slide starts: silent
    void Source1Movement();      // a slide starts
    void Source2EmptyFloor();    // a plain floor finished (on source1)
    void Source2Building();      // a building-end floor finished

  private:
    void PlayIfSoundOn(AudioSource& source, const AudioClip& clip);
};

}  // namespace telvanor
