#pragma once

namespace telvanor {

// When a frontend's loop runs its next turn, for a loop that sleeps between turns (the
// window's; a browser paces the page with its own animation frames). A turn runs the game's
// frames and draws at most one picture (HostGame::Turn). The next is due one display period
// after the last one began, or the idle loop's pace after it on an idle screen
// (Presenting::Idle). Input answers at once: once an event has come in, the turn is due
// DueWithInput. A press or a lift (a finger or the mouse button going down or up, a key) is
// run at once unless the last picture was drawn less than a display period ago, and then a
// period after it; any other event (a mouse moving) at once unless the last turn began less
// than a period ago. So no picture is ever drawn sooner than a display period after the last
// (but as a late loop catches up), and input (a mouse reporting 1,000 times a second) never
// makes the loop run faster than the display.
class FramePacer {
  public:
    explicit FramePacer(double period) : period_(period) {}

    // A turn that began at `began` (seconds on a steady clock) has run; `idle`: the screen is
    // idle now; `woken`: the loop ran it for an event that came in before it was due, not
    // because its time had come (a timer that wakes a little early, as whole milliseconds
    // do, still keeps the cadence); `drew`: it drew a picture.
    void Ran(double began, bool idle, bool woken, bool drew);
    // A turn began at `now` after the loop stood still (a hidden window): the cadence starts
    // again from it.
    void Restart(double now);

    // When the next turn is due if nothing comes in.
    double Due() const { return due_; }
    // When it is due once an event has come in: `pressOrLift`, a press or a lift came.
    double DueWithInput(bool pressOrLift) const;

  private:
    double period_;
    double began_ = -1.0e300;
    double drawnAt_ = -1.0e300;
    double due_ = 0.0;
};

}  // namespace telvanor
