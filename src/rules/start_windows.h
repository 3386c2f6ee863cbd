#pragma once

#include <optional>

#include "rules/slide_rule.h"

// The start window of every floor: the window in front of which the cleaner begins the
// floor. The table is a constant of the game, held once here for the cleaner controller, the
// floors file checks and the generator alike.
namespace telvanor {

// The start window of a floor, or nothing for a number that has none (0, 317, ...).
std::optional<GridCell> StartWindow(int floor);

}  // namespace telvanor
