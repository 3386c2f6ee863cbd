// The settings file parser on any bytes: settings, or messages naming the file and line,
// never both and never neither.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const telvanor::SettingsRead read = telvanor::ReadSettingsText(text, "fuzz.toml");
    if (read.settings.has_value() == !read.errors.empty()) {
        __builtin_trap();
    }
    for (const auto& error : read.errors) {
        if (!error.starts_with("fuzz.toml")) {
            __builtin_trap();
        }
    }
    return 0;
}
