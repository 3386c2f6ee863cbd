#pragma once

#include "platform/component.h"
#include "platform/ui.h"

namespace telvanor {

// The progress bar through the current building and the finish check of a floor. The bar
// spans every window of every floor of the building and fills one step per window cleaned;
// its left label names the building and its right label what comes next. Counts come from
// the scene each time (objects tagged with "Window" under a floor object); nothing is cached.
class FloorController final : public Component {
  public:
    // Scene-supplied.
    Text* beginText = nullptr;
    Text* endText = nullptr;
    Image* sliderFill = nullptr;
    Image* Head = nullptr;  // the marker, moved along its local x from -200 to +200

    // Computed.
    float fillAmount = 0.0f;         // fill fraction per cleaned window
    float filledAmount = 0.0f;       // fill fraction at the start of the current floor
    float headPosIncrementX = 0.0f;  // marker step per cleaned window
    float headPosX = 0.0f;           // marker x at the start of the current floor

    void OnSceneStart() override;

    // Windows on all floors of a regular building; 0 for any other number.
    float CountWindows(int building) const;
    // Windows on the floors of the building before "currentFloor" (all once it is past).
    float CleanedWindows(int building) const;
    // Advances the bar by one window.
    void SliderFiller();
    // Sets the labels, fill and marker up for "currentBuilding" (after Next).
    void NewFloor();
    // Whether the floor has at least one clean window and no dirty one.
    bool CheckFinish(int floor) const;
};

}  // namespace telvanor
