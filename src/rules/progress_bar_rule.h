#pragma once

#include <string>

// What the progress bar shows for the stored "currentBuilding", decided from its number
// alone. The floor controller counts the windows and sets the bar after it.
namespace telvanor {

struct ProgressBarLooks {
    std::string beginLabel;   // the building on show
    std::string endLabel;     // what comes after it: the next building, "Epic", or nothing
    int building = 0;         // whose windows the bar counts; 0: none (the bar stands full)
    bool labelsOnly = false;  // an epic building: fill and marker keep what they show
    bool standsFull = false;  // the finished game: full, and cleaning moves it no further

    friend bool operator==(const ProgressBarLooks&, const ProgressBarLooks&) = default;
};

// A regular building's own bar; an epic building's labels over the bar as it stands; after the
// last building's end ("currentBuilding" 32) the last building's bar, full and still, while its
// last floor is replayed too. Any other number is labelled with itself and the number after it
// and has no windows.
ProgressBarLooks ProgressBarFor(int currentBuilding);

}  // namespace telvanor
