/*
 * Compares JsonQuoted with a table of texts and their quoted JSON forms.
 */
#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace telvanor {
namespace {

TEST(JsonQuoted, EscapesQuotesBackslashesAndEveryControlCharacter) {
    struct Row {
        std::string text;
        std::string json;
    };
    // The null character needs the constructor with a count, because a string made from a bare
    // literal stops at it. 0x7f stays unescaped, since JSON requires escapes only below 0x20.
    const Row rows[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\floors", R"("C:\\floors")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {"\b\f", R"("\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x7f", "\"\x7f\""},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // UTF-8 passes as it is
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JsonQuoted(row.text), row.json) << row.json;
    }
}

}  // namespace
}  // namespace telvanor
