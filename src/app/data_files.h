#pragma once

#include <filesystem>
#include <map>

#include "levels/floor_layout.h"
#include "levels/ways_file.h"

namespace telvanor {

// Where the game's own floors file is. A program run from the build tree reads the source
// tree's `data/floors.txt`, so that a build always reads the file as it is being edited. Any
// other reads `data/floors.txt` beside the executable when it is there, else the installed
// one (`../share/telvanor/floors.txt` from the executable's folder, as `cmake --install` and
// the Debian package lay it out), and never the source or build tree.
std::filesystem::path ShippedFloorsFile();

// Where the game's compiled message catalogues are (LANG/LC_MESSAGES/telvanor.mo): the build
// tree's `locale` for a program of the build tree, else the installed one
// (`../share/locale` from the executable's folder).
std::filesystem::path ShippedLocaleFolder();

// From now on the game's own floors and ways files are those in `folder`: for a test's child
// process that cannot read the source tree.
void UseDataFolder(const std::filesystem::path& folder);

// The floors of that file, read once; a file with a problem throws std::runtime_error with
// the first one. For tools, tests and benchmarks that play the shipped game.
const std::map<int, FloorLayout>& ShippedFloorLayouts();

// The game's own ways file, `ways.txt` in the folder of the floors file.
std::filesystem::path ShippedWaysFile();

// The ways of that file, read once; a file with a problem throws std::runtime_error with the
// first one. For tests that play the shipped game as the command does.
const std::map<int, FloorWay>& ShippedWays();

}  // namespace telvanor
