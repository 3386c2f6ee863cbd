/*
 * Checks WrapMessage first against exact results at small widths, then on one long message at its
 * default width, where only line length and lost characters are tested.
 */
#include "desktop/message_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace telvanor {
namespace {

TEST(WrapMessage, BreaksAtSpacesAndLongPathsAfterASlash) {
    struct Case {
        const char* what;
        std::string text;
        // Counted in characters: ğ takes two bytes in UTF-8, so a line of four is 8 bytes yet
        // fills 4 columns.
        std::size_t columns;
        std::string wrapped;
    };
    // A space wins over a slash: "at /home/player/" is exactly 16 characters, yet the path case
    // breaks after "at".
    const Case cases[] = {
        {"short", "The game has to close.", 60, "The game has to close."},
        {"at spaces", "one two three four", 9, "one two\nthree\nfour"},
        {"exactly full", "abcd efgh", 4, "abcd\nefgh"},
        {"a path after a slash", "at /home/player/.local/share/telvanor.db: full", 16,
         "at\n/home/player/\n.local/share/\ntelvanor.db:\nfull"},
        {"no slash: where the line is full", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"its own breaks stay", "first line\nsecond", 60, "first line\nsecond"},
        {"characters, not bytes", "ğğğğ ğğ", 4, "ğğğğ\nğğ"},
        {"empty", "", 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapMessage(c.text, c.columns), c.wrapped) << c.what;
    }
}

// A disk-full message as the window shows it: every line within the box's columns, and every
// character of it still there.
TEST(WrapMessage, TheDiskFullMessageFitsTheBox) {
    const std::string message =
        "The game has to close: /home/a-player-with-a-long-name/.local/share/telvanor/"
        "telvanor.db: cannot be written (database or disk is full): the progress since the "
        "last floor is kept";
    const std::string wrapped = WrapMessage(message);
    std::istringstream lines(wrapped);
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
        // size() counts bytes, which equals columns here only because the message is plain ASCII.
        EXPECT_LE(line.size(), MESSAGE_BOX_COLUMNS) << line;
        joined += line;
    }
    // A break at a space replaces it, while one inside the path adds only a newline, so spaces are
    // dropped from both sides before comparing.
    std::string squeezed = message;
    std::erase(squeezed, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, squeezed);
}

}  // namespace
}  // namespace telvanor
