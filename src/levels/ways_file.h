#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/floor_layout.h"
#include "levels/solver.h"
#include "rules/slide_rule.h"

// The ways file: beside the floors file, a shortest way through each floor from its start
// window, found when the floors are made, so that the autopilot plays a floor at once instead
// of searching for what is already known.
//
//     # a comment line
//     floor 5 layout 3f9ac1e0b4d2a7c5 way RURDL
//
// `layout` is the fingerprint of the floor's grid the way was found for (LayoutFingerprint):
// a way is played only on that very layout, so a floor changed since, or laid over by another
// floors file, is searched again. `way` is the swipes, U up, D down, L left, R right.
// `telvanor levels ways` writes the file; `telvanor levels check` proves every way in it.
namespace telvanor {

struct FloorWay {
    int number = 0;
    std::uint64_t layout = 0;
    std::vector<SlideDirection> swipes;
    std::string file;  // where it was read, for messages; empty for a way made in memory
    int line = 0;

    // "data/ways.txt:12".
    std::string Where() const;
};

// The ways read from one file, by floor, and every problem found, each as "FILE:LINE:
// reason". Nothing may use the ways of a result that holds a problem.
struct WaysFile {
    std::map<int, FloorWay> ways;
    std::vector<std::string> errors;

    bool Ok() const { return errors.empty(); }
};

// The fingerprint of a grid: its size and every cell, hashed (64-bit FNV-1a).
std::uint64_t LayoutFingerprint(const FloorGrid& grid);

// Reads a ways file's text: each `floor` line a floor of the game, given once, with its
// layout's fingerprint (16 hexadecimal digits) and a way of at least one swipe.
WaysFile ParseWays(std::string_view text, const std::string& fileName);

// ParseWays on a file's contents; a file that cannot be read gives one problem.
WaysFile ReadWaysFile(const std::filesystem::path& path);

// A ways file holding these ways in ascending order, after the header comment lines (each
// written with "# " in front).
std::string FormatWays(const std::map<int, FloorWay>& ways, const std::vector<std::string>& header);

// The way of these swipes for this layout.
FloorWay WayFor(const FloorLayout& layout, std::vector<SlideDirection> swipes);

// The cheap test before a way is played: it was found for this very grid, and played on it
// from the start window it cleans the last window with its last swipe.
bool WayFits(const FloorWay& way, const FloorLayout& layout);

// What is wrong with the way given for a floor, judged against the solver's answer for it:
// nothing when the way fits the layout and is as short as the proven par (or, where no par is
// proven, no longer than the solver's way).
std::optional<std::string> WayProblem(const FloorWay& way, const FloorLayout& layout,
                                      const FloorSolution& solution);

}  // namespace telvanor
