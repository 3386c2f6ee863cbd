#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/ui.h"

namespace telvanor {

class GameObject;
class Scene;

// The progress bar through the current building and the finish check of a floor. The bar
// spans every window of every floor of the building and fills one step per window cleaned;
// its left label names the building and its right label what comes next. Counts come from
// the scene each time (objects whose tag contains "Window" under a floor object); nothing is
// cached. In an epic building the bar stands still.
class FloorController final : public Component {
  public:
    // The marker's local x with the bar empty and the bar's length in the marker's space.
    static constexpr float HEAD_EMPTY_X = -200.0f;
    static constexpr float BAR_LENGTH = 400.0f;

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

    // The floor controller on the main camera's object, or nullptr if there is none.
    static FloorController* OnMainCamera(const Scene& scene);

    void OnSceneStart() override;

    // Windows on all floors of a regular building; 0 for any other number.
    float CountWindows(int building) const;
    // Windows on the floors of the building before "currentFloor" (all once it is past).
    float CleanedWindows(int building) const;
    // Advances the bar by one window; nothing in an epic building.
    void SliderFiller();
    // Sets the labels, fill and marker up for "currentBuilding" (after Next); nothing in an
    // epic building.
    void NewFloor();
    // Whether the floor has at least one clean window and no dirty one.
    bool CheckFinish(int floor) const;

  private:
    void SetUp(bool sceneStart);
    int ReadKey(std::string_view key) const;
    // The floor object of a floor number; nullptr when the scene has no active one, which
    // then counts as a floor without windows.
    const GameObject* FindFloor(int floor) const;
    float WindowsOnFloor(int floor) const;
    float WindowsOnFloors(int first, int last) const;
};

}  // namespace telvanor
