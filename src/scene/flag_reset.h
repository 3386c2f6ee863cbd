#pragma once

// Shared flags are static members of their owner classes (SwipeController::isMoving,
// ButtonHandler::PlayPressed, ...): a writer raises a flag, and the reader tests it in its own
// tick, lowers it and acts once. The order of ticks in a frame is not fixed, so a flag raised
// in frame n is acted on in frame n or n + 1. docs/game.md lists every flag with its writers
// and readers.
namespace telvanor {

// Puts every shared flag back to its value at program start, and forgets the single
// instances. A new run (and every test) starts with this.
void ResetSharedFlags();

}  // namespace telvanor
