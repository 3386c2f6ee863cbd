#include "sim/sim_trace.h"

#include <ostream>

namespace telvanor {

JsonLine SimTrace::Begin(std::string_view event) const {
    JsonLine line;
    line.BeginObject();
    line.Key("event").Text(event);
    line.Key("frame").Number(frame_);
    line.Key("clock").Number(clock_);
    return line;
}

void SimTrace::Write(JsonLine& line) const {
    line.EndObject();
    if (out_ != nullptr) {
        // Flushed at once, so a reader of a pipe sees each event as it happens.
        *out_ << line.Str() << '\n' << std::flush;
    }
}

}  // namespace telvanor
