#pragma once

// Where Play and Next send the player, and what that does to the crane's two parts, decided
// from the stored "currentFloor" and "currentBuilding" alone. The menu and camera controllers
// carry the decisions out.
namespace telvanor {

// The crane's two parts (arm and mast): an epic building has no crane, so they are hidden
// while the view is on one and shown again once play leaves it.
enum class CraneParts { Unchanged, Hidden, Shown };

// On a travel of the view to a building: hidden at an epic building, otherwise left as they are.
CraneParts CranePartsOnTravel(int building);
// When play moves on from a building: shown again after an epic building, otherwise left as
// they are.
CraneParts CranePartsOnLeaving(int building);

// What Play stores before it starts the stored floor.
struct PlayStart {
    bool movesPlay = false;  // false: the stored floor and building are played as they are
    int floor = 0;           // with movesPlay: the "currentFloor" and "currentBuilding" to store
    int building = 0;
    CraneParts craneParts = CraneParts::Unchanged;
    // Play leaves the building on show (out of an epic building, or from one to the last
    // floor): the progress bar, the camera's building and the crane go to `building` at once,
    // as Next's do when it leaves an epic building.
    bool changesBuilding = false;

    friend bool operator==(const PlayStart&, const PlayStart&) = default;
};

// Play on the home screen. A "currentFloor" one past an epic floor (the game was closed on its
// dialog, before Next) resumes where Next would have gone; any other floor from the last one
// on that is not an epic floor is played as the last floor, in the building that holds it.
PlayStart PlayRule(int currentFloor, int currentBuilding);

// The building the home screen and the progress bar show for a stored "currentBuilding": the
// last building, finished, once its last floor is done ("currentBuilding" 32, which has no
// floors, no view and no bar of its own); any other number is itself.
int BuildingOnShow(int currentBuilding);

// Where Next goes from a finished floor's "currentFloor" (the floor after the finished one).
enum class NextGoes {
    NextFloor,    // the next floor of the same building, without the home screen
    HomeScreen,   // the home screen of the stored building
    IntoDetour,   // to the home screen of an epic building, at its floor
    OutOfDetour,  // from an epic floor to the home screen of the building after the detour
    Nowhere,      // nothing but the new floor's windows (an epic floor not finished)
};

struct NextStep {
    NextGoes goes = NextGoes::Nowhere;
    int floor = 0;  // IntoDetour, OutOfDetour: the "currentFloor" and "currentBuilding" to store
    int building = 0;
    bool hidesProgressBar = false;  // an epic floor has no progress bar
    CraneParts craneParts = CraneParts::Unchanged;

    friend bool operator==(const NextStep&, const NextStep&) = default;
};

NextStep NextRule(int currentFloor);

}  // namespace telvanor
