#pragma once

#include <filesystem>

namespace telvanor {

// Where the game's own floors file is: `data/floors.txt` beside the executable when it is
// there (an installed game carries its data along), otherwise in the source tree the program
// was built from, so that a build always reads the file as it is being edited.
std::filesystem::path ShippedFloorsFile();

}  // namespace telvanor
