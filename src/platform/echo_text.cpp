/*
 * Rewrites text so that control characters show as visible escapes, and cuts it after a given
 * number of characters. EchoText walks the input from left to right, asks Utf8Length how many
 * bytes a character from 0x80 up takes, and falls back to Hex for bytes it does not pass on.
 * EchoMessage and EchoPath are the same walk with larger limits.
 */
#include "platform/echo_text.h"

#include <array>
#include <cstdio>

namespace telvanor {

namespace {

std::string Hex(unsigned char c) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "\\x%02x", c);
    return text.data();
}

// The bytes of the well-formed UTF-8 character `text` starts with (2 to 4), or 0.
std::size_t Utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // A character cut off by the end of the text counts as malformed; this also keeps the loop
    // below inside the text.
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string EchoText(std::string_view text, std::size_t limit) {
    std::string echoed;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        // Reached only while input is left, so text of exactly `limit` characters gets no dots. An
        // escape counts as one character, so the result can be longer than `limit`.
        if (shown == limit) {
            echoed += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            // A UTF-8 character passes whole when it is well formed and not one of the C1
            // controls (U+0080 to U+009F), which some terminals obey as escapes too.
            const std::size_t length = Utf8Length(text.substr(at));
            if (length == 0 || (c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
                echoed += Hex(c);
                // Steps over one byte, so the next is judged afresh: C2 9B gives \xc2, then 9B,
                // which cannot start a character, gives \x9b.
                ++at;
            } else {
                echoed.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
            case '\0':
                echoed += "\\0";
                break;
            case '\t':
                echoed += "\\t";
                break;
            case '\r':
                echoed += "\\r";
                break;
            case '\n':
                echoed += "\\n";
                break;
            case 0x1B:
                echoed += "\\e";
                break;
            default:
                echoed += c < 0x20 || c == 0x7F ? Hex(c) : std::string(1, static_cast<char>(c));
        }
    }
    return echoed;
}

std::string EchoMessage(std::string_view message) {
    constexpr std::size_t MAX_ECHOED_MESSAGE_CHARACTERS = 16384;
    return EchoText(message, MAX_ECHOED_MESSAGE_CHARACTERS);
}

std::string EchoPath(const std::filesystem::path& path) {
    // The temporary string lives until EchoText returns, so the view of it stays valid.
    return EchoText(path.string(), MAX_ECHOED_PATH_CHARACTERS);
}

}  // namespace telvanor
