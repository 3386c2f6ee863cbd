/*
 * Wraps message text to a column width counted in UTF-8 characters. WrapMessage splits the text at
 * its own line breaks and hands each line to WrapLine, which fills output lines word by word.
 * Characters measures the words and BytesOf turns a character count back into a byte offset, so
 * that a cut never falls inside a character.
 */
#include "desktop/message_text.h"

#include <vector>

namespace telvanor {

namespace {

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    }
    return count;
}

// The byte at which the first `characters` characters of `text` end.
std::size_t BytesOf(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        // Stops at the lead byte after the last wanted character: in "aéb", two characters end at
        // byte 3. A shorter text gives its full size.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (seen == characters) {
                break;
            }
            ++seen;
        }
    }
    return at;
}

void WrapLine(std::string_view line, std::size_t columns, std::string& out) {
    std::string current;
    std::size_t currentLength = 0;
    auto flush = [&] {
        out += current;
        out += '\n';
        current.clear();
        currentLength = 0;
    };
    std::size_t at = 0;
    // With <=, an empty line or one ending in a space still yields a last, empty word.
    while (at <= line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        std::string_view word = line.substr(at, end - at);
        at = end + 1;
        // A word too long for any line goes in pieces, each ending after a '/' if it can.
        while (Characters(word) > columns) {
            if (currentLength > 0) {
                flush();
            }
            std::string_view piece = word.substr(0, BytesOf(word, columns));
            // With 8 columns, "/usr/share/x" is first cut to "/usr/sha", then back to "/usr/". A
            // slash at position 0 is ignored, as it would leave a line holding only "/".
            if (const std::size_t slash = piece.rfind('/');
                slash != std::string_view::npos && slash > 0) {
                piece = piece.substr(0, slash + 1);
            }
            current.append(piece);
            currentLength = Characters(piece);
            flush();
            word.remove_prefix(piece.size());
        }
        const std::size_t length = Characters(word);
        // The 1 is the joining space: at 10 columns, "hello" takes "worl" but not "world".
        if (currentLength > 0 && currentLength + 1 + length > columns) {
            flush();
        }
        if (currentLength > 0) {
            current += ' ';
            ++currentLength;
        }
        current.append(word);
        currentLength += length;
    }
    // The last line gets no break here; WrapMessage adds one only where the text had it.
    out += current;
}

}  // namespace

std::string WrapMessage(std::string_view text, std::size_t columns) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find('\n', at);
        WrapLine(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at),
                 columns, out);
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        at = end + 1;
    }
}

}  // namespace telvanor
