#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "levels/floor_layout.h"

// The floors file: the game's level data as plain text, made for people to read, diff and
// edit. A floor starts with `floor N`, optionally followed by `key value` pairs; its grid
// rows follow, the top row first, one character per column from column 1: `o` a window,
// `x` an obstacle prop, `.` bare wall. `#` starts a comment line; blank lines separate floors.
//
//     # floor 5: three rows, four columns
//     floor 5 par 4
//     oooo
//     oxoo
//     oooo
//
// Keys so far: `par N`, the fewest swipes that finish the floor, which `telvanor levels
// check` proves. New keys may be added; the meaning of what is written here never changes.
namespace telvanor {

// The floors read from one file (or several laid over each other), by number, and every
// problem found, each as "FILE:LINE: reason". Nothing may use the floors of a result that
// holds a problem.
struct FloorsFile {
    std::map<int, FloorLayout> floors;
    std::vector<std::string> errors;

    bool Ok() const { return errors.empty(); }
};

// Reads a floors file's text and checks its structure: the characters, equal rows, floor
// numbers of the game given once each, windows within the floor's row and column bounds, the
// start window a window. It does not ask whether a floor can be finished.
FloorsFile ParseFloors(std::string_view text, const std::string& fileName);

// ParseFloors on a file's contents; a file that cannot be read gives one problem.
FloorsFile ReadFloorsFile(const std::filesystem::path& path);

// The floors of `base` with every floor of `partial` put in place of the floor of the same
// number.
std::map<int, FloorLayout> OverlayFloors(std::map<int, FloorLayout> base,
                                         const std::map<int, FloorLayout>& partial);

// The floors the game plays: the shipped file, which must hold every floor, with the floors of
// `overlay` (when not empty) laid over it.
FloorsFile LoadGameFloors(const std::filesystem::path& shipped,
                          const std::filesystem::path& overlay);

// A floors file holding these floors in ascending order, after the header comment lines
// (each written with "# " in front).
std::string FormatFloors(const std::map<int, FloorLayout>& floors,
                         const std::vector<std::string>& header);

}  // namespace telvanor
