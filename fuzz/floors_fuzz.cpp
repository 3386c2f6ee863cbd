// The floors file parser on any bytes: a list of floors or messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "levels/floors_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const telvanor::FloorsFile read = telvanor::ParseFloors(text, "fuzz.txt");
    if (read.Ok()) {
        // What parses must format and parse again to the same floors.
        const std::string again = telvanor::FormatFloors(read.floors, {});
        const telvanor::FloorsFile reread = telvanor::ParseFloors(again, "again.txt");
        if (!reread.Ok() || reread.floors.size() != read.floors.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
