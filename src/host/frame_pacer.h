#pragma once

namespace telvanor {

// When a frontend's loop runs its next frame, for a loop that sleeps between frames (the
// window's; a browser paces the page with its own animation frames). A frame is due one display
// period after the last one began, or the idle loop's pace after it on an idle screen
// (Presenting::Idle). Input answers at once: once an event has come in, the frame is due
// DueWithInput, which is at once unless the last frame began less than a display period ago.
// So a key on the idle screen is answered by the next display frame and its lift by the one
// after, and input (a mouse reporting 1,000 times a second) never makes the loop run faster
// than the display.
class FramePacer {
  public:
    explicit FramePacer(double period) : period_(period) {}

    // A frame that began at `began` (seconds on a steady clock) has run; `idle`: the screen is
    // idle now; `woken`: the loop ran it for an event that came in before it was due, not
    // because its time had come (a timer that wakes a little early, as whole milliseconds
    // do, still keeps the cadence).
    void Ran(double began, bool idle, bool woken);
    // A frame began at `now` after the loop stood still (a hidden window): the cadence starts
    // again from it.
    void Restart(double now);

    // When the next frame is due if nothing comes in.
    double Due() const { return due_; }
    // When it is due once an event has come in.
    double DueWithInput() const;

  private:
    double period_;
    double began_ = -1.0e300;
    double due_ = 0.0;
};

}  // namespace telvanor
