// The headless runner's script parser on any bytes: commands or one "LINE: reason".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const telvanor::SimScript script = telvanor::ParseSimScript(text);
    if (script.error && script.error->empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
