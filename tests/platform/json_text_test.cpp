/*
 * Checks how text and numbers become JSON: a table runs single strings through JsonQuoted, and one
 * JsonLine built call by call is compared with its whole output.
 */
#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace telvanor {
namespace {

TEST(JsonQuoted, EscapesQuotesBackslashesAndEveryControlCharacter) {
    struct Row {
        std::string text;
        std::string json;
    };
    // The zero byte needs a counted constructor, since a string built from a plain literal would
    // stop before it.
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

TEST(JsonLineTest, EscapesTextAndWritesNumbersJsonCanRead) {
    JsonLine line;
    line.BeginObject();
    line.Key("a\"b").Text("line\nbreak \\ tab\t \x01 é");
    // 0.1f is printed as a float, not widened to 0.10000000149; minus zero loses its sign; 1e300 *
    // 1e300 overflows to infinity, which JSON cannot hold, so null is written.
    line.Key("n").BeginArray().Number(0.1f).Number(-0.0).Number(1e300 * 1e300).Number(7).EndArray();
    line.Key("none").Number(std::optional<double>{});
    line.EndObject();
    EXPECT_EQ(line.Str(),
              "{\"a\\\"b\":\"line\\nbreak \\\\ tab\\t \\u0001 é\",\"n\":[0.1,0,null,7],"
              "\"none\":null}");
}

}  // namespace
}  // namespace telvanor
