#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "platform/json_text.h"

namespace telvanor {

// Where the headless runner's JSON lines go, and the frame and game time that stamp them.
// Every line is an object that starts with "event", "frame" and "clock"; the runner moves
// the stamp on before each frame. Trace lines are written only while tracing is on; dump lines
// always.
class SimTrace {
  public:
    SimTrace(std::ostream* out, bool tracing) : out_(out), tracing_(tracing) {}

    bool Tracing() const { return out_ != nullptr && tracing_; }
    void SetStamp(std::int64_t frame, double clock) {
        frame_ = frame;
        clock_ = clock;
    }

    // A line with its event name and stamp written, its object still open.
    JsonLine Begin(std::string_view event) const;
    // Closes the line's object and writes it, with a line break, as one write.
    void Write(JsonLine& line) const;

  private:
    std::ostream* out_;
    bool tracing_;
    std::int64_t frame_ = 0;
    double clock_ = 0.0;
};

}  // namespace telvanor
