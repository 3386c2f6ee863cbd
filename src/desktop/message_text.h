#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvanor {

// The widest line of a message box, in characters: about 430 pixels in the X server's core
// font, so that a box fits a screen of 640 pixels with room to spare. SDL's boxes do not wrap
// by themselves: each line is as wide as its text.
inline constexpr std::size_t MESSAGE_BOX_COLUMNS = 60;

// The text broken into lines of at most `columns` characters (bytes of a UTF-8 character kept
// together): at spaces, which the break replaces; a word longer than a line (a path) after a
// '/' where it has one within the line, else where the line is full. Line breaks in the text
// stay.
std::string WrapMessage(std::string_view text, std::size_t columns = MESSAGE_BOX_COLUMNS);

}  // namespace telvanor
