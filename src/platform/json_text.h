#pragma once

#include <string>
#include <string_view>

namespace telvanor {

// `text` as a JSON string literal, quotes included: the one escaping of text for every JSON
// the game writes (the headless runner's trace and dump lines, the analytics outbox). Quotes,
// backslashes and control characters are escaped; bytes from 0x80 up pass as they are, since
// the game's texts are UTF-8.
std::string JsonQuoted(std::string_view text);

}  // namespace telvanor
