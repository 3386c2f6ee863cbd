// The ways file parser on any bytes: ways or messages, never a crash; what parses formats and
// parses again to the same ways.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "levels/ways_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const telvanor::WaysFile read = telvanor::ParseWays(text, "fuzz.txt");
    for (const std::string& error : read.errors) {
        if (!error.starts_with("fuzz.txt:")) {
            __builtin_trap();  // every problem names the file and line
        }
    }
    if (read.Ok()) {
        const telvanor::WaysFile again =
            telvanor::ParseWays(telvanor::FormatWays(read.ways, {}), "again.txt");
        if (!again.Ok() || again.ways.size() != read.ways.size()) {
            __builtin_trap();
        }
        for (const auto& [floor, way] : read.ways) {
            const auto found = again.ways.find(floor);
            if (found == again.ways.end() || found->second.layout != way.layout ||
                found->second.swipes != way.swipes) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
