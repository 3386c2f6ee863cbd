#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace telvanor {

// `text` as a JSON string literal, quotes included: the one escaping of text for every JSON
// the game writes (the headless runner's trace and dump lines, the analytics outbox). Quotes,
// backslashes and control characters are escaped; bytes from 0x80 up pass as they are, since
// the game's texts are UTF-8.
std::string JsonQuoted(std::string_view text);

// One JSON value being written as text, member by member: the headless runner's trace and
// dump lines, and the page's dump. Objects and arrays are opened and closed explicitly; commas and
// the escaping of text are handled here, so the callers only say what goes where. Numbers that JSON
// cannot hold (NaN, infinities) are written as null.
class JsonLine {
  public:
    JsonLine& BeginObject();
    JsonLine& EndObject();
    JsonLine& BeginArray();
    JsonLine& EndArray();
    // The name of the next member of the object being written.
    JsonLine& Key(std::string_view name);

    JsonLine& Text(std::string_view text);
    JsonLine& Number(double value);
    JsonLine& Number(float value);
    JsonLine& Number(std::int64_t value);
    JsonLine& Number(int value) { return Number(static_cast<std::int64_t>(value)); }
    JsonLine& Number(std::optional<double> value);
    JsonLine& Bool(bool value);
    JsonLine& Null();
    // [x, y, z]
    JsonLine& Vector(const glm::vec3& value);

    const std::string& Str() const { return text_; }

  private:
    void BeforeValue();

    std::string text_;
    bool needsComma_ = false;
};

}  // namespace telvanor
