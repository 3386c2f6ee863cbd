#include "ui/button_handler.h"

namespace telvanor {

void ButtonHandler::ResetFlags() {
    PlayPressed = false;
    pastFloor = false;
}

}  // namespace telvanor
