/*
 * Writes JSON by appending to one string, with no tree and no stack of open brackets. A single
 * flag, needsComma_, carries the state between calls: BeforeValue writes the comma a new value or
 * key needs, while the opening and closing calls and Key set the flag for what follows. The caller
 * keeps the order right, with a Key before a member's value and an End for every Begin; nothing
 * here checks it.
 */
#include "platform/json_text.h"

#include <cmath>
#include <cstdio>

#include "platform/number_text.h"

namespace telvanor {

std::string JsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative there and be taken for a control character.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void JsonLine::BeforeValue() {
    if (needsComma_) {
        text_ += ',';
    }
    needsComma_ = true;
}

JsonLine& JsonLine::BeginObject() {
    BeforeValue();
    text_ += '{';
    needsComma_ = false;
    return *this;
}

JsonLine& JsonLine::EndObject() {
    text_ += '}';
    // The closed object is itself a value of whatever encloses it, so a following sibling needs a
    // comma, even when the object was empty and the flag still false.
    needsComma_ = true;
    return *this;
}

JsonLine& JsonLine::BeginArray() {
    BeforeValue();
    text_ += '[';
    needsComma_ = false;
    return *this;
}

JsonLine& JsonLine::EndArray() {
    text_ += ']';
    needsComma_ = true;
    return *this;
}

JsonLine& JsonLine::Key(std::string_view name) {
    BeforeValue();
    text_ += JsonQuoted(name);
    text_ += ':';
    // The value belongs to this key, so no comma may come between them: Key("a"), Number(1),
    // Key("b") gives "a":1,"b":
    needsComma_ = false;
    return *this;
}

JsonLine& JsonLine::Text(std::string_view text) {
    BeforeValue();
    text_ += JsonQuoted(text);
    return *this;
}

namespace {

// The shortest text that reads back as the same value, so floats print as 1.25, not as the
// double nearest to them.
template <typename Real>
void AppendReal(std::string& out, Real value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {
        out += '0';  // also for -0, which JSON readers may not expect
        return;
    }
    out += ShortestText(value);
}

}  // namespace

JsonLine& JsonLine::Number(double value) {
    BeforeValue();
    AppendReal(text_, value);
    return *this;
}

// Kept apart from the double overload so that ShortestText sees a float: 0.1f widened to double
// would need many more digits to read back.
JsonLine& JsonLine::Number(float value) {
    BeforeValue();
    AppendReal(text_, value);
    return *this;
}

JsonLine& JsonLine::Number(std::int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Number(std::optional<double> value) {
    if (!value) {
        return Null();
    }
    return Number(*value);
}

JsonLine& JsonLine::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}

JsonLine& JsonLine::Vector(const glm::vec3& value) {
    BeginArray();
    Number(value.x);
    Number(value.y);
    Number(value.z);
    return EndArray();
}

}  // namespace telvanor
