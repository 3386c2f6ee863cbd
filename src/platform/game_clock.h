#pragma once

#include <cstdint>

namespace telvanor {

// The game's time: seconds since the run started and the number of the frame being run.
// Set once per frame by the runtime, so every read within a frame gives the same value.
class GameClock {
  public:
    double Time() const { return time_; }
    // Seconds since the previous frame (0 in the first frame).
    double DeltaTime() const { return deltaTime_; }
    std::uint64_t Frame() const { return frame_; }

    // Moves to the next frame at the given time, which never goes back.
    void BeginFrame(double time) {
        deltaTime_ = frame_ == 0 ? 0.0 : time - time_;
        time_ = time;
        ++frame_;
    }

  private:
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    std::uint64_t frame_ = 0;  // 0 before the first frame
};

// Waits and tweens are given in float seconds by the game, while frames advance by steps
// such as 1/60 s that neither type holds exactly. A time counts as reached when it is
// within this margin, so a 0.1 s wait at 60 frames per second takes 6 frames, not 7.
inline constexpr double TIME_EPSILON = 1e-5;

}  // namespace telvanor
